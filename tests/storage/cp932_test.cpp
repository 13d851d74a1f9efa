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

TEST(Cp932Decode, ReplacesEachInvalidByteAndReadsOn)
{
    // 0x80 and 0xFD to 0xFF never start a character; 0x81 0x22 is a lead byte
    // with a trail byte that cannot follow it, so only 0x81 is bad.
    EXPECT_EQ(DecodeCp932(Bytes({0x41, 0x80, 0x42})), QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(DecodeCp932(Bytes({0xFD, 0xFE, 0xFF})), QStringLiteral("\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(DecodeCp932(Bytes({0x81, 0x22, 0x41})), QStringLiteral("\uFFFD\"A"));
    EXPECT_EQ(DecodeCp932(Bytes({0x41, 0x81})), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(DecodeCp932(Bytes({0x96, 0xBC, 0x80, 0x91, 0x4F})), QStringLiteral("名\uFFFD前"));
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
}

}  // namespace
}  // namespace orinote
