#include "columnfile.h"
#include "filebytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

struct LineCase {
    const char *name;
    QStringList values;
    QByteArray bytes;
};

// Values the writer produces read back exactly.
class ColumnRoundTrip : public testing::TestWithParam<LineCase> {};

TEST_P(ColumnRoundTrip, WritesExactBytesAndReadsTheValuesBack)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(EncodeColumn(c.values), c.bytes);
    EXPECT_EQ(DecodeColumn(c.bytes), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColumnRoundTrip,
    testing::Values(
        LineCase{"Abc", {"abc"}, Bytes({0x22, 0x61, 0x62, 0x63, 0x22, 0x0D, 0x0A})},
        LineCase{"EmptyValue", {""}, Bytes({0x22, 0x22, 0x0D, 0x0A})},
        LineCase{"Name", {QStringLiteral("名前")}, Bytes({0x22, 0x96, 0xBC, 0x91, 0x4F, 0x22, 0x0D, 0x0A})},
        LineCase{"Comma", {"a,b"}, Bytes({0x22, 0x61, 0x2C, 0x62, 0x22, 0x0D, 0x0A})},
        LineCase{"InnerQuote", {"ab\"cd"}, Bytes({0x22, 0x61, 0x62, 0x22, 0x63, 0x64, 0x22, 0x0D, 0x0A})},
        LineCase{"NoValues", {}, QByteArray()},
        LineCase{"SpacesAndTab", {"  x\t "}, QByteArray("\"  x\t \"\r\n")},
        LineCase{"DigitsStayText", {"007", "TRUE", "-1.50"}, QByteArray("\"007\"\r\n\"TRUE\"\r\n\"-1.50\"\r\n")},
        LineCase{"OnlyQuotes", {"\"", "\"\""}, QByteArray("\"\"\"\r\n\"\"\"\"\r\n")},
        LineCase{"Several", {"a", "", QStringLiteral("ｱ")}, QByteArray("\"a\"\r\n\"\"\r\n\"\xB1\"\r\n")}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReadCase {
    const char *name;
    QByteArray bytes;
    QStringList values;
};

// Lines the writer never produces still give exactly one value per line.
class ColumnReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ColumnReading, GivesOneValuePerLine)
{
    EXPECT_EQ(DecodeColumn(GetParam().bytes), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    HandMadeFiles, ColumnReading,
    testing::Values(
        ReadCase{"NoFinalLineEnd", "\"a\"\r\n\"b\"", {"a", "b"}},
        ReadCase{"ExtraBareLineEnd", "\"a\"\r\n\r\n", {"a", ""}},
        ReadCase{"LoneLf", "\"a\"\n\"b\"\n", {"a", "b"}},
        ReadCase{"LoneCr", "\"a\"\r\"b\"\r", {"a", "b"}},
        ReadCase{"CrCrLf", "\"a\"\r\r\n", {"a", ""}},
        ReadCase{"Unquoted", "abc\r\nx,y\r\n", {"abc", "x,y"}},
        ReadCase{"NoClosingQuote", "\"abc\r\n\"\r\n", {"abc", ""}},
        ReadCase{"TextAfterClosingQuote", "\"a\"b\r\n", {"a\"b"}},
        ReadCase{"TrailingQuoteOnly", "abc\"\r\n", {"abc\""}},
        ReadCase{"CommaSeparated", "\"a\",\"b\"\r\n", {"a\",\"b"}},
        ReadCase{"UnquotedLastLine", "\"a\"\r\nlast", {"a", "last"}},
        ReadCase{"InvalidBytes", Bytes({0x22, 0x80, 0x41, 0x22, 0x0D, 0x0A, 0x22, 0x42, 0x22}),
                 {QStringLiteral("\uFFFDA"), "B"}},
        ReadCase{"InvalidLeadBeforeQuote", Bytes({0x22, 0x81, 0x22, 0x0D, 0x0A, 0x22, 0x43, 0x22, 0x0D, 0x0A}),
                 {QStringLiteral("\uFFFD"), "C"}},
        ReadCase{"Empty", QByteArray(), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnWriting, KeepsEachValueOnOneLine)
{
    EXPECT_EQ(EncodeColumn({"a\r\nb", "c\rd", "e\nf", "\n"}),
              QByteArray("\"a b\"\r\n\"c d\"\r\n\"e f\"\r\n\" \"\r\n"));
    EXPECT_EQ(DecodeColumn(EncodeColumn({"x\r\n\r\ny", "z"})), QStringList({"x  y", "z"}));
}

TEST(ColumnWriting, PadsAndCutsToTheRowCount)
{
    EXPECT_EQ(EncodeColumn({"a"}, 3), QByteArray("\"a\"\r\n\"\"\r\n\"\"\r\n"));
    EXPECT_EQ(EncodeColumn({"a", "b", "c"}, 1), QByteArray("\"a\"\r\n"));
    EXPECT_EQ(EncodeColumn({"a", "b"}, 0), QByteArray());
}

TEST(ColumnWriting, WritesUnstorableCharactersAsQuestionMarks)
{
    EXPECT_EQ(EncodeColumn({QStringLiteral("a😀")}), QByteArray("\"a?\"\r\n"));
}

class ColumnFiles : public testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(ColumnFiles, WriteReplacesALongerFile)
{
    WriteBytes(path("net.data"), "\"1\"\r\n\"2\"\r\n\"3\"\r\n");
    ASSERT_FALSE(WriteColumnFile(path("net.data"), {"x"}).has_value());
    EXPECT_EQ(ReadBytes(path("net.data")), QByteArray("\"x\"\r\n"));

    ASSERT_FALSE(WriteColumnFile(path("net.data"), {}).has_value());
    EXPECT_EQ(ReadBytes(path("net.data")), QByteArray());
}

TEST_F(ColumnFiles, WriteFailsWithTheFileNameAndLeavesADirectoryAlone)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("net3.data"));
    const auto error = WriteColumnFile(path("net3.data"), {"x"});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->fileName.endsWith("net3.data"));
    EXPECT_FALSE(error->reason.isEmpty());
    EXPECT_TRUE(QFileInfo(path("net3.data")).isDir());
}

TEST_F(ColumnFiles, ReadRunsTheOpeningStepOnceThenEveryValue)
{
    WriteBytes(path("net.data"), "\"a\"\r\n\"\"\r\n\"c\"");
    QStringList events;
    const ReadStatus status = ReadColumnFile(
        path("net.data"), [&](ColumnSize size) { events.append(QStringLiteral("<open %1>").arg(size.values)); },
        [&](QStringView value) { events.append(value.toString()); });
    EXPECT_EQ(status, ReadStatus::Complete);
    EXPECT_EQ(events, QStringList({"<open 3>", "a", "", "c"}));
}

TEST_F(ColumnFiles, ReadOfAMissingFileRunsNeitherStep)
{
    int calls = 0;
    EXPECT_EQ(ReadColumnFile(path("missing.data"), [&](ColumnSize) { ++calls; }, [&](QStringView) { ++calls; }),
              ReadStatus::NotOpened);
    EXPECT_EQ(calls, 0);
}

TEST_F(ColumnFiles, ReadOfAZeroByteFileOnlyOpens)
{
    WriteBytes(path("net.data"), QByteArray());
    int opened = 0, values = 0;
    EXPECT_EQ(ReadColumnFile(path("net.data"), [&](ColumnSize) { ++opened; }, [&](QStringView) { ++values; }),
              ReadStatus::Complete);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(values, 0);
}

}  // namespace
}  // namespace orinote
