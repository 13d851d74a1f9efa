#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace orinote {

// Code page 932 as Microsoft defines it (glibc's "CP932" table), not the IBM
// table behind Qt's own "Shift_JIS" converter.

// A value read from a file must go back byte for byte, even where its bytes
// are no character of the code page or not a character's own bytes. Such
// bytes ride in the text as code points of plane 16, which is private use:
// Qt keeps them like any character, and FindUnstorable refuses them, so they
// never come from what a person types or imports.
//   U+10FE00 + b               the byte b, which is no character by itself
//   U+100000 + (lead<<8|trail) a character whose own bytes are another pair
//   U+10FF00 and above         marks of a column file's line (columnfile.h)
constexpr char32_t kKeptByteBase = 0x10FE00;
constexpr char32_t kKeptPairBase = 0x100000;
constexpr char32_t kLineMarkBase = 0x10FF00;

// Stored text: each byte that starts no character, and each pair that is not
// its character's own bytes, becomes the code point that keeps it, so that
// EncodeCp932 gives exactly the bytes back.
QString DecodeCp932(QByteArrayView bytes);

// A piece of a longer stored text, decoded as DecodeCp932 does into out,
// which has room for 2 * bytes.size() units. Unless final, a last byte that
// may start a character is left for the bytes after it. Returns the units
// written; taken tells how many bytes were decoded.
qsizetype DecodeCp932Piece(QByteArrayView bytes, bool final, char16_t *out, qsizetype *taken);

// Text from elsewhere, such as a file to import: every byte that does not
// start a valid character becomes U+FFFD, and decoding goes on with the next
// byte, so one bad byte never hides the rest.
QString DecodeCp932Replacing(QByteArrayView bytes);

// A character the code page cannot hold becomes "?". A kept byte or pair
// becomes its bytes again, but only one that DecodeCp932 can have made, so
// that no line end, quote or other ASCII byte ever comes from one; a line
// mark becomes nothing.
QByteArray EncodeCp932(QStringView text);
// The same, appended to bytes.
void AppendCp932(QByteArray &bytes, QStringView text);

// What a person sees of a stored text: a kept byte as 〓, a kept pair as its
// character, and no line marks.
QString VisibleText(QStringView text);

// Whether text holds a kept byte: bytes the code page cannot read.
bool HoldsKeptByte(QStringView text);

struct UnstorableChar {
    qsizetype position;  // in UTF-16 units
    QString character;   // the whole character, surrogate pair included
};

// The first character of text that code page 932 cannot hold, if any.
std::optional<UnstorableChar> FindUnstorable(QStringView text);

// What a stored character reads back as: the unit itself for nearly all, a
// neighbour for the few whose bytes are another character's (U+301C 〜 is
// stored as the bytes of ～, ¥ as those of \), and kNotStored for a unit the
// code page cannot hold, a surrogate included.
constexpr char16_t kNotStored = 0xFFFF;
char16_t ReadBackAs(char16_t unit);

// Whether bytes are wholly characters of the code page, each read in turn.
bool IsCp932(QByteArrayView bytes);

}  // namespace orinote
