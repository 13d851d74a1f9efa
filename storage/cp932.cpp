#include "cp932.h"

#include <QSysInfo>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace orinote {
namespace {

constexpr const char *kCodePage = "CP932";

const char *Utf16Name()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-16");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as far as it can; returns false with errno set where it stopped.
    bool run(char **in, size_t *inLeft, char **out, size_t *outLeft)
    {
        return iconv(cd_, in, inLeft, out, outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t cd_;
};

bool IsHighSurrogateAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

// Which characters of the BMP the code page holds, asked of iconv once for
// each, so that checking a text is one look-up per character.
const std::bitset<0x10000> &StorableCharacters()
{
    static const std::bitset<0x10000> storable = [] {
        std::bitset<0x10000> table;
        Converter converter(kCodePage, Utf16Name());
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            char16_t unit = static_cast<char16_t>(c);
            char bytes[4];
            char *in = reinterpret_cast<char *>(&unit);
            size_t inLeft = sizeof unit;
            char *out = bytes;
            size_t outLeft = sizeof bytes;
            table[c] = converter.run(&in, &inLeft, &out, &outLeft);
        }
        return table;
    }();
    return storable;
}

}  // namespace

QString DecodeCp932(QByteArrayView bytes)
{
    // Every character of the code page lies in the BMP and takes at least one
    // byte, so the text never has more UTF-16 units than the input has bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    Converter converter(Utf16Name(), kCodePage);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *const outStart = reinterpret_cast<char *>(text.data());
    char *out = outStart;
    size_t outLeft = static_cast<size_t>(bytes.size()) * sizeof(char16_t);
    while (inLeft > 0 && !converter.run(&in, &inLeft, &out, &outLeft)) {
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // Invalid or truncated sequence: replace its first byte, read on.
        const char16_t replacement = 0xFFFD;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
    }
    text.truncate((out - outStart) / static_cast<qsizetype>(sizeof(char16_t)));
    return text;
}

QByteArray EncodeCp932(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    Converter converter(kCodePage, Utf16Name());
    const char *const inStart = reinterpret_cast<const char *>(text.data());
    char *in = const_cast<char *>(inStart);
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    char *const outStart = bytes.data();
    char *out = outStart;
    size_t outLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0 && !converter.run(&in, &inLeft, &out, &outLeft)) {
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const qsizetype unit = (in - inStart) / static_cast<qsizetype>(sizeof(char16_t));
        const size_t skip = (IsHighSurrogateAt(text, unit) ? 2 : 1) * sizeof(char16_t);
        *out++ = '?';
        --outLeft;
        in += skip;
        inLeft -= std::min(skip, inLeft);
    }
    bytes.truncate(out - outStart);
    return bytes;
}

std::optional<UnstorableChar> FindUnstorable(QStringView text)
{
    const auto &storable = StorableCharacters();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (!QChar::isSurrogate(c) && storable[c]))
            continue;
        // Every character outside the BMP, and every lone surrogate, is unstorable.
        const qsizetype length = IsHighSurrogateAt(text, i) ? 2 : 1;
        return UnstorableChar{i, text.mid(i, length).toString()};
    }
    return std::nullopt;
}

}  // namespace orinote
