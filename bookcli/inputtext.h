#pragma once

#include <QByteArray>
#include <QString>

#include "sysfile.h"

#include <memory>

namespace orinote::bookcli {

enum class InputEncoding { Auto, Utf8, Cp932 };

struct DecodedInput {
    QByteArray utf8;
    InputEncoding used;     // Utf8 or Cp932
    bool hadInvalidBytes;   // bytes the encoding cannot read became U+FFFD
    bool eitherFits = false;  // Auto chose between two readings that differ
    // A file read in place: utf8 lies in it, and what has been parsed can be
    // given back. Its lines are counted on the way; -1 when not counted.
    std::shared_ptr<sys::MappedFile> mapped;
    qsizetype lines = -1;
};

inline DecodedInput Decoded(QByteArray utf8, InputEncoding used, bool hadInvalidBytes, bool eitherFits = false)
{
    DecodedInput input;
    input.utf8 = std::move(utf8);
    input.used = used;
    input.hadInvalidBytes = hadInvalidBytes;
    input.eitherFits = eitherFits;
    return input;
}

// Auto takes UTF-8 when the file starts with a byte-order mark, and otherwise
// the one encoding in which the bytes are valid. Short files of code page 932
// are often valid UTF-8 too (ﾃｽ is C3 BD, which UTF-8 reads as ý), and short
// UTF-8 files valid code page 932 (日 is E6 97 A5, which reads as 譌･); then
// each reading is scored by how plausibly its characters belong in a Japanese
// list, and the higher score wins, UTF-8 on a tie:
//   +2  kana, Japanese punctuation, full-width forms, first-level kanji,
//       and the Latin-1 signs the code page holds (¥ £ ° ± ×)
//   +1  half-width katakana, except right after a kanji, where UTF-8 read
//       as code page 932 puts it (the third byte of 日 above)
//    0  ASCII, other kanji, Greek, Cyrillic, symbols and everything else
//   -2  C1 controls, other Latin-1 and Latin Extended letters (ý, Ã, é),
//       private use
// So a UTF-8 file whose only non-ASCII letters are Latin ones (Café) is read
// as code page 932; the caller says which reading it took.
// Code page 932 is decoded whole before any field is split: the second byte
// of 表, ソ and 能 is 0x5C.
DecodedInput DecodeInput(QByteArray bytes, InputEncoding wanted);

// Where a piece of UTF-8 of at most most bytes from at should end: before a
// character, never inside one.
const char *Utf8PieceEnd(const char *at, const char *end, qsizetype most);

// How messages name an encoding, and how --encoding does.
QString EncodingName(InputEncoding encoding);
QString EncodingOption(InputEncoding encoding);

}  // namespace orinote::bookcli
