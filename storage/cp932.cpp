#include "cp932.h"

#include <QSysInfo>

#include <algorithm>
#include <array>
#include <bitset>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace orinote {
namespace {

constexpr const char *kCodePage = "CP932";
constexpr char16_t kGeta = u'\u3013';  // 〓, the usual mark for a character that cannot be shown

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

    // Converts all of in into out; returns how many bytes it wrote, or -1
    // when in is not wholly convertible.
    int convertWhole(const void *in, size_t inSize, void *out, size_t outSize)
    {
        char *inAt = static_cast<char *>(const_cast<void *>(in));
        char *outAt = static_cast<char *>(out);
        size_t inLeft = inSize, outLeft = outSize;
        const bool done = iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return done && inLeft == 0 ? static_cast<int>(outSize - outLeft) : -1;
    }

private:
    iconv_t cd_;
};

// The bytes of each BMP character, asked of iconv once per character, so that
// encoding and checking are one look-up per character: a single byte as it
// is, a pair as lead << 8 | trail.
constexpr quint16 kNoBytes = 0xFFFF;

const std::array<quint16, 0x10000> &BytesOfCharacters()
{
    static const auto table = [] {
        auto bytesOf = std::make_unique<std::array<quint16, 0x10000>>();
        Converter converter(kCodePage, Utf16Name());
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char16_t unit = static_cast<char16_t>(c);
            unsigned char bytes[4];
            const int n = QChar::isSurrogate(c) ? -1 : converter.convertWhole(&unit, sizeof unit, bytes, sizeof bytes);
            (*bytesOf)[c] = n == 1 ? bytes[0] : n == 2 ? static_cast<quint16>(bytes[0] << 8 | bytes[1]) : kNoBytes;
        }
        return bytesOf;
    }();
    return *table;
}

// What each byte and each pair reads as, asked of iconv once. A byte or pair
// is its character's own when that character's bytes are exactly it; the
// code page also reads some pairs (NEC's copies of IBM's extensions, and of
// a few symbols) as characters whose own bytes are another pair.
struct ReadTables {
    enum Kind : quint8 {
        Own,      // a character, and its own byte
        Lead,     // starts at least one pair
        Foreign,  // a character whose own bytes are different
        Invalid,  // no character, and starts none
    };
    std::array<Kind, 256> kind{};
    std::array<char16_t, 256> single{};
    // By (lead & 0x7F) << 8 | trail: the character, or 0 for no character.
    std::array<char16_t, 0x8000> pair{};
    std::bitset<0x8000> pairIsOwn;

    static int pairIndex(unsigned lead, unsigned trail) { return static_cast<int>((lead & 0x7F) << 8 | trail); }
};

const ReadTables &Tables()
{
    static const auto tables = [] {
        auto t = std::make_unique<ReadTables>();
        const auto &bytesOf = BytesOfCharacters();
        Converter converter(Utf16Name(), kCodePage);
        // One character of the BMP, or nothing.
        const auto read = [&converter](const unsigned char *in, size_t size) -> char16_t {
            char16_t out[4];
            const int n = converter.convertWhole(in, size, out, sizeof out);
            return n == static_cast<int>(sizeof(char16_t)) && !QChar::isSurrogate(out[0]) ? out[0] : char16_t(0);
        };
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            const char16_t c = read(&byte, 1);
            if (c != 0 || b == 0) {
                t->single[b] = c;
                t->kind[b] = bytesOf[c] == b ? ReadTables::Own : ReadTables::Foreign;
                continue;
            }
            t->kind[b] = ReadTables::Invalid;
            if (b < 0x80)
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const unsigned char bytes[2] = {byte, static_cast<unsigned char>(trail)};
                const char16_t p = read(bytes, 2);
                if (p == 0)
                    continue;
                const int index = ReadTables::pairIndex(b, trail);
                t->pair[index] = p;
                t->pairIsOwn[index] = bytesOf[p] == (b << 8 | trail);
                t->kind[b] = ReadTables::Lead;
            }
        }
        // Line ends, quotes and every other ASCII byte must read as themselves:
        // a column file is split on them.
        for (unsigned b = 0; b < 0x80; ++b) {
            if (t->kind[b] != ReadTables::Own || t->single[b] != b)
                throw std::runtime_error("iconv's CP932 does not read ASCII as ASCII");
        }
        return t;
    }();
    return *tables;
}

// A byte that DecodeCp932 can have kept, so one that writing it back cannot
// turn into a line end, a quote or any other ASCII character.
bool CanBeKeptByte(const ReadTables &t, unsigned b)
{
    return b >= 0x80 && t.kind[b] != ReadTables::Own;
}

bool IsPlaneSixteenHigh(char16_t unit)
{
    return unit >= 0xDBC0 && unit <= 0xDBFF;
}

// The plane-16 code point at i, or 0.
char32_t MarkAt(QStringView text, qsizetype i)
{
    if (i + 1 < text.size() && IsPlaneSixteenHigh(text[i].unicode()) && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return 0;
}

// Decodes from in towards end into out, which has room for two units a
// byte. Unless final, a last byte that may start a character is left for the
// bytes that follow it; in stops after what was taken.
template <bool Keep>
char16_t *DecodeInto(const unsigned char *&in, const unsigned char *end, char16_t *out, bool final)
{
    const ReadTables &t = Tables();
    const auto put = [&out](char32_t codePoint) {
        *out++ = QChar::highSurrogate(codePoint);
        *out++ = QChar::lowSurrogate(codePoint);
    };
    while (in < end) {
        const unsigned b = *in;
        const ReadTables::Kind kind = t.kind[b];
        if (kind == ReadTables::Own || (!Keep && kind == ReadTables::Foreign)) {
            *out++ = t.single[b];
            ++in;
            continue;
        }
        if (kind == ReadTables::Lead) {
            if (end - in < 2 && !final)
                break;
            if (end - in >= 2) {
                const int index = ReadTables::pairIndex(b, in[1]);
                if (const char16_t c = t.pair[index]) {
                    if (Keep && !t.pairIsOwn[index])
                        put(kKeptPairBase + (b << 8 | in[1]));
                    else
                        *out++ = c;
                    in += 2;
                    continue;
                }
            }
        }
        // No character starts here: this byte alone is kept or replaced.
        ++in;
        if (Keep)
            put(kKeptByteBase + b);
        else
            *out++ = u'\uFFFD';
    }
    return out;
}

template <bool Keep>
QString Decode(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = in + bytes.size();
    // Every character of the code page lies in the BMP and takes at least one
    // byte; only a kept byte takes more units than it has bytes, so a text
    // with one is decoded a piece at a time into room made as it grows.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    constexpr qsizetype kPiece = 4096;
    while (in < end) {
        const qsizetype written = out - reinterpret_cast<char16_t *>(text.data());
        const qsizetype piece = std::min<qsizetype>(kPiece, end - in);
        const qsizetype needed = written + 2 * piece + (end - in - piece);
        if (needed > text.size()) {
            text.resize(std::max(needed, text.size() + text.size() / 2));
            out = reinterpret_cast<char16_t *>(text.data()) + written;
        }
        out = DecodeInto<Keep>(in, in + piece, out, in + piece == end);
    }
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

// For each unit, the character its bytes read as.
const std::array<char16_t, 0x10000> &ReadBackTable()
{
    static const auto table = [] {
        auto readBack = std::make_unique<std::array<char16_t, 0x10000>>();
        const auto &bytesOf = BytesOfCharacters();
        const ReadTables &t = Tables();
        for (char32_t c = 0; c < 0x10000; ++c) {
            const quint16 code = bytesOf[c];
            (*readBack)[c] = code == kNoBytes ? kNotStored
                             : code < 0x100  ? t.single[code]
                                             : t.pair[ReadTables::pairIndex(code >> 8, code & 0xFF)];
        }
        return readBack;
    }();
    return *table;
}

}  // namespace

QString DecodeCp932(QByteArrayView bytes)
{
    return Decode<true>(bytes);
}

QString DecodeCp932Replacing(QByteArrayView bytes)
{
    return Decode<false>(bytes);
}

qsizetype DecodeCp932Piece(QByteArrayView bytes, bool final, char16_t *out, qsizetype *taken)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const begin = in;
    char16_t *const end = DecodeInto<true>(in, in + bytes.size(), out, final);
    *taken = in - begin;
    return end - out;
}

QByteArray EncodeCp932(QStringView text)
{
    QByteArray bytes;
    AppendCp932(bytes, text);
    return bytes;
}

void AppendCp932(QByteArray &bytes, QStringView text)
{
    const auto &bytesOf = BytesOfCharacters();
    const ReadTables &t = Tables();
    // At most two bytes for a BMP character, and for a surrogate pair; room
    // grows by half again, so that appending many texts stays linear.
    const qsizetype start = bytes.size();
    const qsizetype needed = start + text.size() * 2;
    if (needed > bytes.capacity())
        bytes.reserve(std::max(needed, bytes.capacity() + bytes.capacity() / 2));
    bytes.resize(needed);
    char *out = bytes.data() + start;
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t c = *at++;
        if (!QChar::isSurrogate(c)) {
            const quint16 code = bytesOf[c];
            if (code < 0x100) {
                *out++ = static_cast<char>(code);
            } else if (code != kNoBytes) {
                *out++ = static_cast<char>(code >> 8);
                *out++ = static_cast<char>(code & 0xFF);
            } else {
                *out++ = '?';
            }
            continue;
        }
        if (!QChar::isHighSurrogate(c) || at == end || !QChar::isLowSurrogate(*at)) {
            *out++ = '?';
            continue;
        }
        const char32_t codePoint = QChar::surrogateToUcs4(c, *at++);
        if (codePoint >= kLineMarkBase)
            continue;
        if (codePoint >= kKeptByteBase) {
            const unsigned b = codePoint - kKeptByteBase;
            *out++ = CanBeKeptByte(t, b) ? static_cast<char>(b) : '?';
            continue;
        }
        const unsigned lead = (codePoint >> 8) & 0xFF, trail = codePoint & 0xFF;
        if (codePoint >= kKeptPairBase && lead >= 0x80) {
            const int index = ReadTables::pairIndex(lead, trail);
            if (t.pair[index] != 0 && !t.pairIsOwn[index]) {
                *out++ = static_cast<char>(lead);
                *out++ = static_cast<char>(trail);
                continue;
            }
        }
        *out++ = '?';
    }
    bytes.truncate(out - bytes.constData());
}

QString VisibleText(QStringView text)
{
    if (std::none_of(text.utf16(), text.utf16() + text.size(), IsPlaneSixteenHigh))
        return text.toString();
    const ReadTables &t = Tables();
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t mark = MarkAt(text, i);
        if (mark >= kLineMarkBase) {
            ++i;
        } else if (mark >= kKeptByteBase) {
            shown.append(QChar(kGeta));
            ++i;
        } else if (mark >= kKeptPairBase + 0x8000) {
            const char16_t c = t.pair[ReadTables::pairIndex((mark >> 8) & 0xFF, mark & 0xFF)];
            shown.append(QChar(c != 0 ? c : kGeta));
            ++i;
        } else {
            shown.append(text[i]);
        }
    }
    return shown;
}

bool HoldsKeptByte(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t mark = MarkAt(text, i);
        if (mark >= kKeptByteBase && mark < kLineMarkBase)
            return true;
    }
    return false;
}

std::optional<UnstorableChar> FindUnstorable(QStringView text)
{
    const auto &bytesOf = BytesOfCharacters();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c) && bytesOf[c] != kNoBytes)
            continue;
        // Every character outside the BMP, and every lone surrogate, is unstorable.
        const qsizetype length = i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
        return UnstorableChar{i, text.mid(i, length).toString()};
    }
    return std::nullopt;
}

char16_t ReadBackAs(char16_t unit)
{
    return ReadBackTable()[unit];
}

bool IsCp932(QByteArrayView bytes)
{
    const ReadTables &t = Tables();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = in + bytes.size();
    while (in < end) {
        const ReadTables::Kind kind = t.kind[*in];
        if (kind == ReadTables::Own || kind == ReadTables::Foreign) {
            ++in;
        } else if (kind == ReadTables::Lead && end - in >= 2 && t.pair[ReadTables::pairIndex(in[0], in[1])] != 0) {
            in += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace orinote
