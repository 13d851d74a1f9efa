#include "book.h"
#include "booktables.h"
#include "cp932.h"
#include "csvreader.h"
#include "csvwriter.h"
#include "inputtext.h"
#include "jsonwriter.h"
#include "textsink.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <csv.h>
#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace orinote::bookcli {
namespace {

// Values that trip CSV writers and readers, line breaks included (a book in
// memory can hold them; its files cannot).
const QStringList kAwkward{
    "a,b", "say \"hi\"", "\"", "\"\"", ",", "line1\nline2", "cr\r\nlf", "lone\rcr", " lead", "trail ", "  ",
    "\t tab", QStringLiteral("①㈱～－"), QStringLiteral("表ソ能"), QStringLiteral("ｵﾘﾉｰﾄ"), "", "a\\b", "=1+1",
};

// Everything a read hands over.
struct Collected : CsvVisitor {
    std::vector<QStringList> records;
    std::vector<qsizetype> rows;
    QStringList current;
    QString field;
    qsizetype parts = 0;
    bool splitCharacter = false;  // a part ended inside a character

    bool fieldPart(QStringView part, qsizetype) override
    {
        field += part;
        ++parts;
        splitCharacter = splitCharacter || part.isEmpty() || part.back().isHighSurrogate() ||
                         part.front().isLowSurrogate();
        return true;
    }
    bool fieldEnd(qsizetype) override
    {
        current << std::exchange(field, {});
        return true;
    }
    bool recordEnd(qsizetype row) override
    {
        records.push_back(std::exchange(current, {}));
        rows.push_back(row);
        return true;
    }
};

TEST(CsvField, IsQuotedOnlyWhenItMustBe)
{
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},           {"", ""},
        {"a,b", "\"a,b\""},           {"q\"q", "\"q\"\"q\""},
        {"l\nb", "\"l\nb\""},         {"c\rr", "\"c\rr\""},
        {" x", "\" x\""},             {"x ", "\"x \""},
        {"in side", "in side"},       {QStringLiteral("表ソ能"), QStringLiteral("表ソ能")},
    };
    for (const auto &[value, expected] : cases) {
        QString out;
        AppendCsvField(out, value);
        EXPECT_EQ(out, expected) << value.toStdString();
    }
}

// What the writer writes, the reader reads back identically, in both encodings.
TEST(CsvRoundTrip, AwkwardValuesComeBackIdentical)
{
    QTemporaryDir dir;
    Book book(MainBookColumns(), QDir(dir.path()));
    std::vector<QStringList> rows;
    for (qsizetype r = 0; r < kAwkward.size(); ++r) {
        QStringList row;
        for (qsizetype k = 0; k < 7; ++k)
            row << kAwkward[(r + k) % kAwkward.size()];
        ASSERT_FALSE(book.appendRow(row).has_value());
        rows.push_back(row);
    }
    for (const TextEncoding encoding : {TextEncoding::Utf8WithBom, TextEncoding::Cp932}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TextSink sink(buffer, encoding);
        ASSERT_TRUE(WriteCsv(book, sink));
        const QByteArray bytes = buffer.data();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), encoding == TextEncoding::Utf8WithBom);
        EXPECT_TRUE(bytes.endsWith("\r\n"));

        const DecodedInput input = DecodeInput(bytes, InputEncoding::Auto);
        EXPECT_EQ(input.used, encoding == TextEncoding::Cp932 ? InputEncoding::Cp932 : InputEncoding::Utf8);
        Collected read;
        ASSERT_EQ(ReadCsv(input.utf8, read).outcome, CsvOutcome::Complete);
        std::vector<QStringList> expected{{"名前", "E-mail", "E-mail(2", "URL", "その他1", "その他2", "その他3"}};
        expected.insert(expected.end(), rows.begin(), rows.end());
        EXPECT_EQ(read.records, expected);
    }
}

// A long value goes out a slice at a time, written as it piles up: what is
// written is what the whole value written at once would be, a quote or a
// two-byte character at the edge of a slice included.
TEST(LongValues, AreWrittenAsIfWhole)
{
    QString quotes(200000, u'a');
    quotes[65535] = u'"';
    quotes[65536] = u'"';
    quotes[131071] = u',';
    QString japanese = QStringLiteral("山田太郎").repeated(50000);
    japanese[65535] = u'\n';
    QTemporaryDir dir;
    Book book(MainBookColumns(), QDir(dir.path()));
    ASSERT_FALSE(book.appendRow({quotes, japanese, "", QString(70000, u'x'), "", "", "last"}).has_value());
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        QBuffer csv, json;
        csv.open(QIODevice::WriteOnly);
        json.open(QIODevice::WriteOnly);
        TextSink csvSink(csv, encoding), jsonSink(json, TextEncoding::Utf8);
        ASSERT_TRUE(WriteCsv(book, csvSink));
        ASSERT_TRUE(WriteJson(book, jsonSink));
        QString expected = QStringLiteral("名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n");
        for (int k = 0; k < 7; ++k) {
            if (k > 0)
                expected += u',';
            AppendCsvField(expected, book.values(k).front());
        }
        expected += QStringLiteral("\r\n");
        EXPECT_TRUE(csv.data() == (encoding == TextEncoding::Cp932 ? EncodeCp932(expected) : expected.toUtf8()));
        QString quoted;
        AppendJsonString(quoted, japanese);
        EXPECT_TRUE(json.data().contains(quoted.toUtf8()));
    }
}

TEST(CsvReader, ReadsRecordsAndNumbersRowsAsASpreadsheetDoes)
{
    struct Case {
        QByteArray csv;
        std::vector<QStringList> records;
        std::vector<qsizetype> rows;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"a,b", {{"a", "b"}}, {1}},
        {"a\n\nb\n", {{"a"}, {"b"}}, {1, 3}},
        {"\r\n\r\na", {{"a"}}, {3}},
        {"a\rb\r", {{"a"}, {"b"}}, {1, 2}},
        {"\"x\r\ny\",\"\"\"\"\r\nz", {{"x\r\ny", "\""}, {"z"}}, {1, 2}},
        {" a , b \r\n", {{" a ", " b "}}, {1}},
        {"a,\r\n,\r\n", {{"a", ""}, {"", ""}}, {1, 2}},
        {"\"\"\r\n", {{""}}, {1}},
        // Quoted lines between plain ones, and a quoted field over a blank line.
        {"a,\"b\"\r\nc\r\n\"x\n\ny\"\r\n\r\nd,e\n",
         {{"a", "b"}, {"c"}, {"x\n\ny"}, {"d", "e"}},
         {1, 2, 3, 5}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.csv.toStdString());
        Collected read;
        ASSERT_EQ(ReadCsv(c.csv, read).outcome, CsvOutcome::Complete);
        EXPECT_EQ(read.records, c.records);
        EXPECT_EQ(read.rows, c.rows);
    }
}

TEST(CsvReader, NamesTheRowOfMalformedInput)
{
    const std::pair<QByteArray, qsizetype> cases[] = {
        {"a\r\n\"b\"c\r\n", 2},
        {"a\r\n\r\n\"open", 3},
        {"\"x\ny\"\r\n\"q\"\"\r\n", 2},
        {"ok\r\na\"b,c\r\n", 2},  // a quote inside an unquoted field
    };
    for (const auto &[csv, row] : cases) {
        Collected collected;
        const CsvRead read = ReadCsv(csv, collected);
        EXPECT_EQ(read.outcome, CsvOutcome::Malformed) << csv.toStdString();
        EXPECT_EQ(read.row, row) << csv.toStdString();
    }
}

// Records that span the pieces the reader parses at a time.
TEST(CsvReader, ReadsLargeInputWhole)
{
    QByteArray csv;
    std::vector<QStringList> expected;
    for (int r = 0; r < 20000; ++r) {
        const QString fields = QStringLiteral("値%1,\"改行\n%1\"").arg(r);
        csv += (fields + QStringLiteral(",x\r\n")).toUtf8();
        expected.push_back({QStringLiteral("値%1").arg(r), QStringLiteral("改行\n%1").arg(r), "x"});
    }
    Collected read;
    ASSERT_EQ(ReadCsv(csv, read).outcome, CsvOutcome::Complete);
    EXPECT_EQ(read.records, expected);
    EXPECT_EQ(read.rows.back(), 20000);
}

// libcsv's strict reading of the same bytes, told in the reader's terms: a
// record per line with content, rows counted over blank lines, CR LF as one
// line end.
struct LibcsvReading {
    Collected collected;
    bool malformed = false;
    qsizetype row = 1;
    int previousEnd = 0;
    qsizetype fieldsInRecord = 0;

    static void onField(void *bytes, size_t length, void *data)
    {
        auto &r = *static_cast<LibcsvReading *>(data);
        r.collected.current << QString::fromUtf8(static_cast<const char *>(bytes), static_cast<qsizetype>(length));
        ++r.fieldsInRecord;
    }
    static void onRecordEnd(int terminator, void *data)
    {
        auto &r = *static_cast<LibcsvReading *>(data);
        if (r.fieldsInRecord > 0) {
            r.fieldsInRecord = 0;
            r.collected.recordEnd(r.row++);
        } else if (terminator == CSV_LF && r.previousEnd == CSV_CR) {
            r.previousEnd = 0;
            return;
        } else if (terminator != -1) {
            ++r.row;
        }
        r.previousEnd = terminator;
    }
    static int neverSpace(unsigned char) { return 0; }

    explicit LibcsvReading(const QByteArray &csv)
    {
        csv_parser parser;
        csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
        csv_set_space_func(&parser, neverSpace);
        const auto length = static_cast<size_t>(csv.size());
        malformed = csv_parse(&parser, csv.data(), length, onField, onRecordEnd, this) != length ||
                    csv_fini(&parser, onField, onRecordEnd, this) != 0;
        csv_free(&parser);
    }
};

// Every short arrangement of the bytes that matter reads as libcsv reads it:
// the same records, rows, and row of a malformed record.
TEST(CsvReader, ReadsAsLibcsvStrictReads)
{
    const char *const pieces[] = {"a", ",", "\"", "\"", "\r", "\n", " ", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> length(0, 14), piece(0, static_cast<int>(std::size(pieces)) - 1);
    for (int n = 0; n < 200000; ++n) {
        QByteArray csv;
        for (int k = length(random); k > 0; --k)
            csv += pieces[piece(random)];
        const LibcsvReading expected(csv);
        Collected collected;
        const CsvRead read = ReadCsv(csv, collected);
        ASSERT_EQ(read.outcome == CsvOutcome::Malformed, expected.malformed) << csv.toStdString();
        if (expected.malformed) {
            ASSERT_EQ(read.row, expected.row) << csv.toStdString();
            continue;
        }
        ASSERT_EQ(collected.records, expected.collected.records) << csv.toStdString();
        ASSERT_EQ(collected.rows, expected.collected.rows) << csv.toStdString();
    }
}

// A field of megabytes comes in parts of whole characters, never whole, and
// what the parts make is the field: doubled quotes, line breaks and
// characters of two to four bytes at every edge of a part.
TEST(CsvReader, HandsLongFieldsOverInParts)
{
    QString value;
    const QString kinds[] = {"a", "\"", QStringLiteral("é"), QStringLiteral("日"), QStringLiteral("😀"), "\r\n"};
    std::mt19937 random(15);
    while (value.size() < (6 << 20))
        value += kinds[random() % std::size(kinds)];
    QByteArray csv = "x,\"" + QString(value).replace("\"", "\"\"").toUtf8() + "\",y\r\n";
    std::vector<const char *> givenBack;
    Collected collected;
    const CsvRead read = ReadCsv(csv, collected, [&](const char *upTo) { givenBack.push_back(upTo); });
    ASSERT_EQ(read.outcome, CsvOutcome::Complete);
    ASSERT_EQ(collected.records.size(), 1u);
    EXPECT_TRUE(collected.records[0] == QStringList({"x", value, "y"}));
    EXPECT_FALSE(collected.splitCharacter);
    EXPECT_GT(collected.parts, 50);
    // Bytes are given back inside the field, not only after it.
    ASSERT_FALSE(givenBack.empty());
    EXPECT_LT(givenBack.front(), csv.constData() + csv.size() / 2);
    EXPECT_TRUE(std::is_sorted(givenBack.begin(), givenBack.end()));
}

TEST(InputText, TakesUtf8WhenValidAndCodePage932Otherwise)
{
    const QString japanese = QStringLiteral("表,ソ,能");
    struct Case {
        const char *name;
        QByteArray bytes;
        InputEncoding wanted;
        InputEncoding used;
        QString text;
        bool invalid;
    };
    const Case cases[] = {
        {"utf-8 with BOM", "\xEF\xBB\xBF" + japanese.toUtf8(), InputEncoding::Auto, InputEncoding::Utf8, japanese, false},
        {"utf-8", japanese.toUtf8(), InputEncoding::Auto, InputEncoding::Utf8, japanese, false},
        // 表 ソ 能 are 95 5C, 83 5C, 94 5C: the 5C must stay inside its character.
        {"code page 932", "\x95\x5C,\x83\x5C,\x94\x5C", InputEncoding::Auto, InputEncoding::Cp932, japanese, false},
        {"ascii as code page 932", "a,b", InputEncoding::Cp932, InputEncoding::Cp932, "a,b", false},
        {"utf-8 asked, bad byte", "a\xFF", InputEncoding::Utf8, InputEncoding::Utf8, QStringLiteral("a\uFFFD"), true},
        {"neither", "a\x81\x20", InputEncoding::Auto, InputEncoding::Cp932, QStringLiteral("a\uFFFD "), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedInput input = DecodeInput(c.bytes, c.wanted);
        EXPECT_EQ(input.used, c.used);
        EXPECT_EQ(QString::fromUtf8(input.utf8), c.text);
        EXPECT_EQ(input.hadInvalidBytes, c.invalid);
    }
}

// Short lists whose bytes fit both encodings land in the one they were
// written in; the ambiguous flag shows that both readings were possible.
TEST(InputText, TakesTheMoreJapaneseReadingWhenBothFit)
{
    struct Case {
        QString text;
        InputEncoding written;
        bool bothFit;
    };
    const Case cases[] = {
        // Half-width katakana in code page 932 read as Latin, Cyrillic or Arabic letters in UTF-8.
        {QStringLiteral("ﾃｽ"), InputEncoding::Cp932, true},
        {QStringLiteral("ﾃｽﾃｨ"), InputEncoding::Cp932, true},
        {QStringLiteral("ﾐｽ"), InputEncoding::Cp932, true},
        {QStringLiteral("ﾒｰﾙｱ,x@example.jp\r\n"), InputEncoding::Cp932, true},
        {QStringLiteral("名前\r\nﾃｽ\r\n"), InputEncoding::Cp932, false},
        {QStringLiteral("ｶﾒﾗ"), InputEncoding::Cp932, false},
        // Kanji and kana in UTF-8 read as rarer kanji and half-width katakana in code page 932.
        {QStringLiteral("日"), InputEncoding::Utf8, true},
        {QStringLiteral("日本"), InputEncoding::Utf8, true},
        {QStringLiteral("東京,山田"), InputEncoding::Utf8, true},
        {QStringLiteral("電話,住所\r\n"), InputEncoding::Utf8, true},
        {QStringLiteral("カフェ"), InputEncoding::Utf8, true},
        {QStringLiteral("メモ"), InputEncoding::Utf8, true},
        // Latin-1 signs in UTF-8 read as half-width katakana in code page 932.
        {QStringLiteral("¥1,000"), InputEncoding::Utf8, true},
        {QStringLiteral("20°C,±1"), InputEncoding::Utf8, true},
        {QStringLiteral("テスト"), InputEncoding::Utf8, false},
        {QStringLiteral("plain,ascii"), InputEncoding::Utf8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray bytes = c.written == InputEncoding::Cp932 ? EncodeCp932(c.text) : c.text.toUtf8();
        const DecodedInput input = DecodeInput(bytes, InputEncoding::Auto);
        EXPECT_EQ(input.used, c.written);
        EXPECT_EQ(input.eitherFits, c.bothFit);
        EXPECT_FALSE(input.hadInvalidBytes);
        EXPECT_EQ(QString::fromUtf8(input.utf8), c.text);
    }
}

}  // namespace
}  // namespace orinote::bookcli
