// Reads arbitrary bytes as a column file and checks what the reader promises:
// one value per line, and values that survive being written and read again.

#include "columnfile.h"
#include "cp932.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// What a stored text reads back as: U+FFFD, which stands for a byte that was
// not code page 932, has no place in the code page and is written as "?".
// Every other character read from a file can be written back.
QString AsStored(QString text)
{
    return text.replace(QChar(0xFFFD), u'?');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));

    // The decoder: never more characters than bytes, and its only
    // unstorable character is the replacement character.
    const QString text = orinote::DecodeCp932(bytes);
    Require(text.size() <= bytes.size(), "decoded text longer than its bytes");
    const auto unstorable = orinote::FindUnstorable(text);
    const qsizetype firstReplacement = text.indexOf(QChar(0xFFFD));
    Require(unstorable ? unstorable->position == firstReplacement : firstReplacement < 0,
            "FindUnstorable disagrees with the first U+FFFD");
    Require(orinote::DecodeCp932(orinote::EncodeCp932(text)) == AsStored(text),
            "decoded text does not survive encoding");

    // The reader: one value per line, so the rows of a book stay aligned.
    const QStringList values = orinote::DecodeColumn(bytes);
    Require(values.size() == CountLines(bytes), "not one value per line");

    // Writing the values and reading them again gives the same values, and
    // the written file is one quoted line per value.
    QStringList stored;
    stored.reserve(values.size());
    for (const QString &value : values)
        stored.append(AsStored(value));
    const QByteArray written = orinote::EncodeColumn(values);
    Require(CountLines(written) == values.size(), "written file not one line per value");
    Require(orinote::DecodeColumn(written) == stored, "values change when written and read");
    Require(orinote::EncodeColumn(stored) == written, "writing is not stable");
    return 0;
}
