#include "cp932.h"
#include "filebytes.h"

#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::Bytes;

struct MappingCase {
    const char *name;
    QString text;
    QByteArray bytes;
};

// Characters whose Microsoft mapping differs from the IBM/JIS tables, or that
// are easy to get wrong: both directions must agree.
class Cp932RoundTrip : public testing::TestWithParam<MappingCase> {};

TEST_P(Cp932RoundTrip, EncodesAndDecodesBothWays)
{
    const MappingCase &c = GetParam();
    EXPECT_EQ(EncodeCp932(c.text), c.bytes);
    EXPECT_EQ(DecodeCp932(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    MicrosoftTable, Cp932RoundTrip,
    testing::Values(MappingCase{"WaveDash", QString(QChar(0xFF5E)), Bytes({0x81, 0x60})},
                    MappingCase{"FullwidthMinus", QString(QChar(0xFF0D)), Bytes({0x81, 0x7C})},
                    MappingCase{"CircledOne", QStringLiteral("①"), Bytes({0x87, 0x40})},
                    MappingCase{"ParenthesizedStock", QStringLiteral("㈱"), Bytes({0x87, 0x8A})},
                    MappingCase{"IbmExtensionTaka", QString(QChar(0x9AD9)), Bytes({0xFB, 0xFC})},
                    MappingCase{"HalfwidthKatakana", QStringLiteral("ｱ"), Bytes({0xB1})},
                    MappingCase{"Backslash", QStringLiteral("\\"), Bytes({0x5C})},
                    MappingCase{"Tilde", QStringLiteral("~"), Bytes({0x7E})},
                    MappingCase{"Name", QStringLiteral("名前"), Bytes({0x96, 0xBC, 0x91, 0x4F})},
                    MappingCase{"Empty", QString(), QByteArray()}),
    [](const auto &info) { return std::string(info.param.name); });

struct OneWayCase {
    const char *name;
    char16_t character;
    QByteArray bytes;
};

// JIS-style look-alikes are stored as the code page's own characters.
class Cp932LookAlike : public testing::TestWithParam<OneWayCase> {};

TEST_P(Cp932LookAlike, IsWrittenAsTheMicrosoftCharacter)
{
    EXPECT_EQ(EncodeCp932(QString(QChar(GetParam().character))), GetParam().bytes);
    EXPECT_FALSE(FindUnstorable(QString(QChar(GetParam().character))).has_value());
}

INSTANTIATE_TEST_SUITE_P(JisForms, Cp932LookAlike,
                         testing::Values(OneWayCase{"WaveDash", 0x301C, Bytes({0x81, 0x60})},
                                         OneWayCase{"MinusSign", 0x2212, Bytes({0x81, 0x7C})},
                                         OneWayCase{"DoubleVerticalLine", 0x2016, Bytes({0x81, 0x61})},
                                         OneWayCase{"EmDash", 0x2014, Bytes({0x81, 0x5C})}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932Decode, ReplacingPutsUFffdForEachInvalidByteAndReadsOn)
{
    // 0x80 and 0xFD to 0xFF never start a character; 0x81 0x22 is a lead byte
    // with a trail byte that cannot follow it, so only 0x81 is bad.
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0x41, 0x80, 0x42})), QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0xFD, 0xFE, 0xFF})), QStringLiteral("\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0x81, 0x22, 0x41})), QStringLiteral("\uFFFD\"A"));
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0x41, 0x81})), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0x96, 0xBC, 0x80, 0x91, 0x4F})), QStringLiteral("名\uFFFD前"));
    // A pair that is not its character's own bytes reads as that character.
    EXPECT_EQ(DecodeCp932Replacing(Bytes({0x87, 0x90})), QStringLiteral("≒"));
}

QString CodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

struct KeptCase {
    const char *name;
    QByteArray bytes;
    QString text;   // as decoded
    QString shown;  // as a person sees it
};

// Bytes that are no character, or not their character's own bytes, are kept
// in the text and written back exactly.
class Cp932Keeping : public testing::TestWithParam<KeptCase> {};

TEST_P(Cp932Keeping, KeepsTheBytesAndShowsWhatCanBeRead)
{
    const KeptCase &c = GetParam();
    const QString text = DecodeCp932(c.bytes);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(EncodeCp932(text), c.bytes);
    EXPECT_EQ(VisibleText(text), c.shown);
    EXPECT_EQ(HoldsKeptByte(text), c.shown.contains(u'〓'));
}

INSTANTIATE_TEST_SUITE_P(
    OddBytes, Cp932Keeping,
    testing::Values(
        KeptCase{"NeverALeadByte", Bytes({0x41, 0x80, 0x42}), "A" + CodePoint(0x10FE80) + "B", QStringLiteral("A〓B")},
        KeptCase{"HighBytes", Bytes({0xA0, 0xFD, 0xFE, 0xFF}),
                 CodePoint(0x10FEA0) + CodePoint(0x10FEFD) + CodePoint(0x10FEFE) + CodePoint(0x10FEFF),
                 QStringLiteral("〓〓〓〓")},
        KeptCase{"LeadBeforeQuote", Bytes({0x81, 0x22}), CodePoint(0x10FE81) + "\"", QStringLiteral("〓\"")},
        KeptCase{"LeadAtTheEnd", Bytes({0x41, 0x81}), "A" + CodePoint(0x10FE81), QStringLiteral("A〓")},
        KeptCase{"UnassignedPair", Bytes({0x85, 0x40}), CodePoint(0x10FE85) + "@", QStringLiteral("〓@")},
        KeptCase{"NecRowThirteen", Bytes({0x87, 0x90}), CodePoint(0x108790), QStringLiteral("≒")},
        KeptCase{"NecSelectedIbm", Bytes({0xED, 0x40}), CodePoint(0x10ED40), QString(QChar(0x7E8A))},
        KeptCase{"IbmRomanNumeral", Bytes({0xFA, 0x4A}), CodePoint(0x10FA4A), QStringLiteral("Ⅰ")},
        KeptCase{"OwnPairStaysACharacter", Bytes({0x81, 0xE0}), QStringLiteral("≒"), QStringLiteral("≒")},
        KeptCase{"BetweenCharacters", Bytes({0x96, 0xBC, 0x80, 0x91, 0x4F}), "名" + CodePoint(0x10FE80) + "前",
                 QStringLiteral("名〓前")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932Encode, WritesOnlyBytesTheDecoderCanHaveKept)
{
    // A kept byte that would be ASCII (a line end, a quote) or a character's
    // own byte, and a kept pair that is a character's own bytes or no
    // character at all, can only have been made up: each becomes "?".
    for (const char32_t madeUp : {0x10FE0D, 0x10FE0A, 0x10FE22, 0x10FE41, 0x10FEB1, 0x1081E0, 0x108540, 0x100041})
        EXPECT_EQ(EncodeCp932(CodePoint(madeUp)), QByteArray("?")) << std::hex << static_cast<unsigned>(madeUp);
    EXPECT_EQ(EncodeCp932(CodePoint(0x10FE81) + CodePoint(0x108790)), Bytes({0x81, 0x87, 0x90}));
    // Line marks belong to a column file's lines and write nothing.
    EXPECT_EQ(EncodeCp932("a" + CodePoint(0x10FF03) + "b"), QByteArray("ab"));
    EXPECT_EQ(VisibleText("a" + CodePoint(0x10FF03) + "b"), QStringLiteral("ab"));
}

TEST(Cp932Encode, WritesAQuestionMarkForEachUnstorableCharacter)
{
    // An emoji is one character in two UTF-16 units: it becomes one "?".
    EXPECT_EQ(EncodeCp932(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(EncodeCp932(QStringLiteral("한名")), Bytes({0x3F, 0x96, 0xBC}));
    EXPECT_EQ(EncodeCp932(QString(QChar(0xD800))), QByteArray("?"));
}

TEST(Cp932FindUnstorable, NamesTheFirstCharacterTheFileCannotHold)
{
    EXPECT_FALSE(FindUnstorable(QStringLiteral("名前 abc ｱ①")).has_value());
    EXPECT_FALSE(FindUnstorable(QString()).has_value());

    const auto emoji = FindUnstorable(QStringLiteral("ab😀c한"));
    ASSERT_TRUE(emoji.has_value());
    EXPECT_EQ(emoji->position, 2);
    EXPECT_EQ(emoji->character, QStringLiteral("😀"));

    const auto hangul = FindUnstorable(QStringLiteral("名한"));
    ASSERT_TRUE(hangul.has_value());
    EXPECT_EQ(hangul->character, QStringLiteral("한"));

    // What keeps a file's bytes is never a character a person may store.
    for (const char32_t mark : {0x10FE80, 0x108790, 0x10FF01}) {
        const auto kept = FindUnstorable("a" + CodePoint(mark));
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->position, 1);
    }
}

}  // namespace
}  // namespace orinote
