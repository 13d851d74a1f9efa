/*
 * Turns a file's bytes into UTF-8 text and records which encoding was used, whether any bytes were
 * unreadable, and whether Auto had to choose between two valid readings. DecodeInput picks the
 * reading. When Auto finds the bytes valid in both encodings, the Plausibility functions score
 * each reading character by character, and the higher sum wins. The other helpers name encodings
 * and cut UTF-8 at character boundaries.
 */
#include "inputtext.h"

#include "cp932.h"

#include <algorithm>

namespace orinote::bookcli {
namespace {

bool IsFirstLevelKanji(char16_t c)
{
    // Encodes c alone. A character that code page 932 lacks, or stores in a single byte, gives no
    // two-byte code and so never counts here.
    const QByteArray bytes = EncodeCp932(QStringView(&c, 1));
    if (bytes.size() != 2)
        return false;
    const unsigned code = static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
    // The two bytes are compared as one big-endian code. 譌, the reading of 日's UTF-8 bytes E6 97,
    // encodes back to 0xE697, which is above the range, so it scores 0.
    return code >= 0x889F && code <= 0x9872;
}

bool IsKanji(char16_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

int Plausibility(char16_t c, char16_t before)
{
    if (c < 0x80)
        return 0;
    // The signs the code page holds (¥ ° ± ×) are at home in a list; the
    // letters (ý, Ã) are what half-width katakana look like as UTF-8.
    if (c < 0x250)
        return ReadBackAs(c) != kNotStored ? 2 : -2;
    if (c >= 0xE000 && c <= 0xF8FF)
        return -2;
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF01 && c <= 0xFF60))
        return 2;
    if (c >= 0xFF61 && c <= 0xFF9F)
        return IsKanji(before) ? 0 : 1;
    if (IsKanji(c))
        return IsFirstLevelKanji(c) ? 2 : 0;
    return 0;
}

int Plausibility(const QString &text)
{
    int score = 0;
    // Because before starts at 0, the first character never counts as following a kanji.
    char16_t before = 0;
    for (const QChar c : text) {
        score += Plausibility(c.unicode(), before);
        before = c.unicode();
    }
    return score;
}

}  // namespace

DecodedInput DecodeInput(QByteArray bytes, InputEncoding wanted)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // This is false whenever cp932 is wanted, so that case never reaches the UTF-8 paths below. A
    // leading BOM is left out of the check.
    const bool validUtf8 = wanted != InputEncoding::Cp932 && QByteArrayView(bytes).sliced(bom ? 3 : 0).isValidUtf8();
    if (wanted == InputEncoding::Auto && validUtf8 && !bom
        && std::any_of(bytes.cbegin(), bytes.cend(), [](char b) { return static_cast<signed char>(b) < 0; })
        && IsCp932(bytes)) {
        QString cp932 = DecodeCp932Replacing(bytes);
        // The test is strictly greater, so on a tie the UTF-8 reading is kept.
        if (Plausibility(cp932) > Plausibility(QString::fromUtf8(bytes)))
            return Decoded(cp932.toUtf8(), InputEncoding::Cp932, false, true);
        return Decoded(std::move(bytes), InputEncoding::Utf8, false, true);
    }
    if (wanted == InputEncoding::Cp932 || (wanted == InputEncoding::Auto && !validUtf8)) {
        // The code page has no U+FFFD of its own: each one stands for bad bytes.
        const QString text = DecodeCp932Replacing(bytes);
        return Decoded(text.toUtf8(), InputEncoding::Cp932, text.contains(QChar(0xFFFD)));
    }
    if (bom)
        bytes.remove(0, 3);
    if (validUtf8)
        return Decoded(std::move(bytes), InputEncoding::Utf8, false);
    // Only a wanted Utf8 with invalid bytes reaches this line, and fromUtf8 turns those bytes into
    // U+FFFD.
    return Decoded(QString::fromUtf8(bytes).toUtf8(), InputEncoding::Utf8, true);
}

QString EncodingName(InputEncoding encoding)
{
    return encoding == InputEncoding::Cp932 ? QStringLiteral("コードページ 932") : QStringLiteral("UTF-8");
}

QString EncodingOption(InputEncoding encoding)
{
    return encoding == InputEncoding::Cp932 ? QStringLiteral("cp932") : QStringLiteral("utf-8");
}

const char *Utf8PieceEnd(const char *at, const char *end, qsizetype most)
{
    const char *stop = end - at > most ? at + most : end;
    // Backs up over at most three continuation bytes so that the cut lands on a lead byte. For ab日
    // (61 62 E6 97 A5) with most 4, stop moves from A5 to 97 to E6, and the piece is ab.
    for (int back = 0; back < 3 && stop < end && (static_cast<unsigned char>(*stop) & 0xC0) == 0x80; ++back)
        --stop;
    return stop;
}

}  // namespace orinote::bookcli
