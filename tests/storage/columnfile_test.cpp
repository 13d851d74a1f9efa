#include "columnfile.h"
#include "filebytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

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

QString Marked(QString value, std::initializer_list<LineMark> marks)
{
    for (const LineMark mark : marks) {
        const char32_t c = static_cast<char32_t>(mark);
        value += QString::fromUcs4(&c, 1);
    }
    return value;
}

// Lines the writer never produces give one value each, ending in the marks
// that make writing it give the same line again. How such files show and
// save through a book is in book_test.cpp.
TEST(ColumnReading, MarksTellHowALineDiffersFromAWrittenOne)
{
    EXPECT_EQ(DecodeColumn("\"a\"\r\nb\n\"c\r\"d\"x"),
              QStringList({"a", Marked("b", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithLf}),
                           Marked("c", {LineMark::NoClosingQuote, LineMark::EndsWithCr}),
                           Marked("d\"x", {LineMark::NoClosingQuote, LineMark::EndsWithNothing})}));
    EXPECT_EQ(DecodeColumn("\r\n"), QStringList({Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote})}));
}

struct PieceCase {
    const char *name;
    QByteArray bytes;
    QStringList values;
};

// A file is read a piece at a time: wherever the pieces are cut, inside a
// two-byte character, between CR and LF, at a quote or next to a byte the
// code page cannot read, the values are those of the whole file.
class ColumnPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(ColumnPieces, GiveTheValuesOfTheWholeFileWhereverCut)
{
    const PieceCase &c = GetParam();
    for (qsizetype piece = 1; piece <= c.bytes.size(); ++piece)
        EXPECT_EQ(DecodeColumn(c.bytes, piece), c.values) << "pieces of " << piece << " bytes";
}

QString Kept(unsigned char byte)
{
    const char32_t c = kKeptByteBase + byte;
    return QString::fromUcs4(&c, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reading, ColumnPieces,
    testing::Values(
        PieceCase{"TwoByteCharacters", Bytes({0x22, 0x96, 0xBC, 0x91, 0x4F, 0x22, 0x0D, 0x0A, 0x22, 0x82, 0xA0, 0x22}),
                  {QStringLiteral("名前"), Marked(QStringLiteral("あ"), {LineMark::EndsWithNothing})}},
        PieceCase{"CrLfAndLoneEnds", "\"a\"\r\n\r\r\n\n\"b\"\r",
                  {"a", Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithCr}),
                   Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote}),
                   Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithLf}),
                   Marked("b", {LineMark::EndsWithCr})}},
        PieceCase{"QuotesAtTheEdges", "\"\"\r\n\"\r\n\"\"\"\r\nx\"\r\n\"",
                  {"", Marked("", {LineMark::NoClosingQuote}), "\"",
                   Marked("x\"", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote}),
                   Marked("", {LineMark::NoClosingQuote, LineMark::EndsWithNothing})}},
        // A lead byte before a line end, a quote or the end of the file
        // starts no character and is kept by itself.
        PieceCase{"KeptBytesNextToEnds", Bytes({0x22, 0x81, 0x22, 0x0D, 0x0A, 0x22, 0xFF, 0x82, 0x0D, 0x0A, 0x22, 0x96}),
                  {Kept(0x81), Kept(0xFF) + Marked(Kept(0x82), {LineMark::NoClosingQuote}),
                   Marked(Kept(0x96), {LineMark::NoClosingQuote, LineMark::EndsWithNothing})}}),
    [](const auto &info) { return std::string(info.param.name); });

struct MarkCase {
    const char *name;
    QStringList values;
    qsizetype rowCount;
    QByteArray bytes;
};

// A mark shapes only the line of the value it ends, and never so that a
// line disappears or joins another.
class ColumnMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(ColumnMarks, ShapeOnlyTheirOwnLine)
{
    EXPECT_EQ(EncodeColumn(GetParam().values, GetParam().rowCount), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Writing, ColumnMarks,
    testing::Values(
        MarkCase{"NoLineEndOnlyWhenLast", {Marked("a", {LineMark::EndsWithNothing}), "b"}, 2, "\"a\"\r\n\"b\"\r\n"},
        MarkCase{"NoLineEndBeforePadding", {Marked("a", {LineMark::EndsWithNothing})}, 2, "\"a\"\r\n\"\"\r\n"},
        MarkCase{"NoLineEndWhenCutThere", {Marked("a", {LineMark::EndsWithNothing}), "b"}, 1, "\"a\""},
        MarkCase{"InsideAValueDropped", {"a" + Marked("", {LineMark::EndsWithLf}) + "b"}, 1, "\"ab\"\r\n"},
        MarkCase{"EmptyLineKeepsItsLineEnd",
                 {"x", Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithNothing})},
                 2, "\"x\"\r\n\r\n"},
        MarkCase{"LfNeverJoinsALoneCr",
                 {Marked("a", {LineMark::EndsWithCr}),
                  Marked("", {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithLf})},
                 2, "\"a\"\r\r\n"}),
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

// A value of megabytes is encoded a slice at a time and handed over a
// piece at a time: the bytes are those of the value written whole, whatever
// stands where a slice or a piece is cut (a CR LF, a kept byte, a two-byte
// character), and no piece holds the whole column.
TEST(ColumnWriting, WritesLongValuesAsIfWhole)
{
    constexpr qsizetype kSlice = 1 << 18;  // where the writer cuts a long value
    for (const qsizetype at : {kSlice - 2, kSlice - 1, kSlice, 4 * kSlice - 1, 4 * kSlice}) {
        // Bytes as a file holds them, read and written back unchanged.
        for (const QByteArray &odd : {QByteArray("\xFF"), QByteArray("\x95\x5C"), QByteArray("\x80\x81")}) {
            const QByteArray line = '"' + QByteArray(at, 'a') + odd + QByteArray(5 << 20, 'b') + "\"\r\n";
            const QByteArray file = line + "\"x\"\r\n" + line;
            ColumnModel::Builder values;
            for (const QString &value : DecodeColumn(file))
                values.append(value);
            QByteArray written;
            qsizetype pieces = 0, largest = 0;
            EXPECT_EQ(EncodeColumn(values, values.size(), [&](QByteArrayView piece) {
                          written += piece;
                          ++pieces;
                          largest = std::max(largest, piece.size());
                          return 0;
                      }),
                      0);
            EXPECT_TRUE(written == file) << at << " " << odd.toHex().toStdString();
            EXPECT_GT(pieces, 4);
            EXPECT_LT(largest, 2 << 20);
        }
        // A line break in a value is one space, even one cut between its CR and LF.
        const QString value = QString(at - 1, u'a') + QStringLiteral("\r\n表") + QString(kSlice, u'b');
        const QByteArray expected =
            '"' + QByteArray(at - 1, 'a') + " \x95\x5C" + QByteArray(kSlice, 'b') + "\"\r\n";
        EXPECT_TRUE(EncodeColumn(QStringList{value}) == expected) << at;
    }
}

// What the sink returns stops the writing there and is returned.
TEST(ColumnWriting, StopsWhenTheSinkSaysSo)
{
    ColumnModel::Builder values;
    for (int i = 0; i < 3; ++i)
        values.append(QString(3 << 20, u'x'));
    int pieces = 0;
    EXPECT_EQ(EncodeColumn(values, values.size(), [&](QByteArrayView) { return ++pieces == 2 ? EIO : 0; }), EIO);
    EXPECT_EQ(pieces, 2);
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
    qsizetype units = 0;
    const ReadStatus status = ReadColumnFile(
        path("net.data"),
        [&](ColumnSize size) { events.append(QStringLiteral("<open %1, %2 units>").arg(size.values).arg(size.units)); },
        [&](QStringView value) {
            events.append(value.toString());
            units += value.size();
        });
    EXPECT_EQ(status, ReadStatus::Complete);
    const QString last = Marked("c", {LineMark::EndsWithNothing});
    EXPECT_EQ(events, QStringList({"<open 3, 4 units>", "a", "", last}));
    EXPECT_EQ(units, 4) << "the opening step is told the exact size";
}

// The same across the reads of a real file, which come 256 KiB at a time.
TEST_F(ColumnFiles, ReadAcrossReadsGivesTheValuesOfTheWholeFile)
{
    for (const int shift : {-2, -1, 0, 1}) {
        QByteArray bytes;
        bytes += "\"";
        bytes += QByteArray((1 << 18) - 4 + shift, 'a');
        bytes += Bytes({0x96, 0xBC, 0x22, 0x0D, 0x0A, 0x22, 0x81, 0x0D, 0x0A, 0x22, 0x82, 0xA0, 0x22, 0x0D, 0x0A});
        bytes += QByteArray((1 << 18) + shift, 'b');
        WriteBytes(path("net.data"), bytes);
        QStringList values;
        ColumnSize size;
        ASSERT_EQ(ReadColumnFile(
                      path("net.data"), [&](ColumnSize s) { size = s; },
                      [&](QStringView value) { values.append(value.toString()); }),
                  ReadStatus::Complete);
        EXPECT_EQ(values, DecodeColumn(bytes, bytes.size())) << "shifted by " << shift;
        EXPECT_EQ(size.values, 4);
    }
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
