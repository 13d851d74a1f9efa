// Reads arbitrary bytes as a column file and checks what the reader promises:
// one value per line, and a file that a load and save leave byte for byte.

#include "columnfile.h"
#include "cp932.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

// Lines as the reader defines them: each ends at CR LF, a lone LF or a lone
// CR, and bytes after the last line end form one more line. Counting on bytes
// is sound because neither CR nor LF is ever the second byte of a character.
qsizetype CountLines(QByteArrayView bytes)
{
    qsizetype lines = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        ++lines;
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n')
            ++i;
        ++i;
    }
    return lines;
}

// What a person sees of each value.
QStringList Visible(const QStringList &values)
{
    QStringList shown;
    shown.reserve(values.size());
    for (const QString &value : values)
        shown.append(orinote::VisibleText(value));
    return shown;
}

bool HasSurrogates(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));

    // The stored-text decoder keeps every byte: encoding gives them back.
    // What it cannot read becomes code points no one may store, and what a
    // person sees of it is what the replacing decoder reads, with 〓 for U+FFFD.
    const QString text = orinote::DecodeCp932(bytes);
    Require(text.size() <= 2 * bytes.size(), "decoded text more than two units a byte");
    Require(orinote::EncodeCp932(text) == bytes, "decoded bytes do not encode back");
    Require(!text.contains(QChar(0xFFFD)), "the stored-text decoder replaced a byte");
    const auto unstorable = orinote::FindUnstorable(text);
    const qsizetype firstKept =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }) - text.begin();
    Require(unstorable ? unstorable->position == firstKept : firstKept == text.size(),
            "FindUnstorable disagrees with the first kept byte or pair");
    const QString shown = orinote::VisibleText(text);
    Require(!HasSurrogates(shown), "a kept byte or pair shows as a code point of plane 16");

    // The replacing decoder, for imported text: U+FFFD for each bad byte, the
    // only character it yields that cannot be stored.
    QString replaced = orinote::DecodeCp932Replacing(bytes);
    Require(replaced.size() <= bytes.size(), "replacing decoder: text longer than its bytes");
    Require(orinote::HoldsKeptByte(text) == replaced.contains(QChar(0xFFFD)),
            "HoldsKeptByte disagrees with the bytes the replacing decoder replaced");
    const auto unstorableReplaced = orinote::FindUnstorable(replaced);
    const qsizetype firstReplacement = replaced.indexOf(QChar(0xFFFD));
    Require(unstorableReplaced ? unstorableReplaced->position == firstReplacement : firstReplacement < 0,
            "FindUnstorable disagrees with the first U+FFFD");
    Require(orinote::DecodeCp932Replacing(orinote::EncodeCp932(replaced)) == QString(replaced).replace(QChar(0xFFFD), u'?'),
            "replaced text does not survive encoding");
    Require(replaced.replace(QChar(0xFFFD), QChar(0x3013)) == shown, "what is shown is not what import reads");

    // The reader: one value per line, so the rows of a book stay aligned, and
    // values nobody changed are written back byte for byte.
    const QStringList values = orinote::DecodeColumn(bytes);
    Require(values.size() == CountLines(bytes), "not one value per line");
    Require(orinote::EncodeColumn(values) == bytes, "values read and written change the file");
    // A file is read a piece at a time: where the pieces end changes nothing.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), bytes.size() / 2 + 1})
        Require(orinote::DecodeColumn(bytes, piece) == values, "values read in pieces differ");

    // Values moved to other lines, or followed by a new row, keep one line
    // each and read back as they showed.
    QStringList moved(values.rbegin(), values.rend());
    moved.append(QStringLiteral("new"));
    const QByteArray written = orinote::EncodeColumn(moved);
    Require(CountLines(written) == moved.size(), "moved values not one line each");
    Require(Visible(orinote::DecodeColumn(written)) == Visible(moved), "moved values read back otherwise");

    // Any text at all, marks and kept bytes made up included, is written one
    // line per value.
    QString made(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(made.data(), data, size / 2 * sizeof(char16_t));
    const QStringList madeValues = made.split(QChar(0));
    Require(CountLines(orinote::EncodeColumn(madeValues)) == madeValues.size(), "made-up values not one line each");
    return 0;
}
