/*
 * Exercises import and export through `test::RunCli` on a book folder in a temporary directory,
 * and reads the results back through `Book`. `ImportTest` makes an empty book folder in `SetUp`,
 * can save rows with `saveBook` and read every row with `rowsOf`, and its `import` runs the
 * command on a file beside that folder. A refused run is checked by comparing `SnapshotDir` or
 * `EveryFile` before and after it, together with the parts its error must name. `EveryFile` and
 * `DecodedFirstRow` are helpers for comparing whole trees and for the first row a large file
 * should give.
 */
#include "book.h"
#include "bookfiles.h"
#include "booktables.h"
#include "clirun.h"
#include "cp932.h"
#include "filebytes.h"
#include "folderlock.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::SnapshotDir;
using test::WriteBytes;

// Every file under path, hidden ones and those in folders included, with its bytes.
std::map<QString, QByteArray> EveryFile(const QString &path)
{
    // Keys are full paths. Directories map to the marker `<dir>` instead of bytes, so even a new
    // empty folder makes two maps differ.
    std::map<QString, QByteArray> files;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        files[info.filePath()] = info.isDir() ? QByteArray("<dir>") : ReadBytes(info.filePath());
    }
    return files;
}

// The first record of a simple CSV line as the book keeps it: a line break
// inside a value becomes a space when saved.
QStringList DecodedFirstRow(const QByteArray &line)
{
    // A doubled quote inside quotes adds one quote, any other quote toggles `quoted`, and a comma
    // or line end outside quotes ends a field or the record. The Japanese filler gives seven
    // fields, the third with its LF turned into a space.
    QStringList fields;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(line);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' && quoted && i + 1 < text.size() && text[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else if ((c == u'\r' || c == u'\n') && !quoted) {
            break;
        } else {
            // Only LF becomes a space; a CR inside quotes is kept as it is.
            field += c == u'\n' ? QChar(u' ') : c;
        }
    }
    // The last field is added after the loop, so a line holding nothing gives one empty field.
    fields << field;
    return fields;
}

class ImportTest : public testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString bookDir() const { return dir.filePath("book"); }

    // A failed `ASSERT` in `SetUp` stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkdir("book")); }

    // Saves rows into the book folder through the engine, as the window would.
    void saveBook(const BookDescription &description, const std::vector<QStringList> &rows) const
    {
        // Saves into a fresh `Book`; existing files in the folder are not loaded first.
        Book book(description.columns, QDir(bookDir()));
        for (const QStringList &row : rows)
            ASSERT_FALSE(book.appendRow(row).has_value());
        ASSERT_FALSE(book.save().has_value());
    }

    std::vector<QStringList> rowsOf(const BookDescription &description) const
    {
        Book book(description.columns, QDir(bookDir()));
        book.load();
        std::vector<QStringList> rows;
        // The row count comes from the first column's model, and each row is built by reading
        // every column at that index.
        for (qsizetype r = 0; r < book.model(0)->size(); ++r) {
            QStringList row;
            for (int k = 0; k < book.columnCount(); ++k)
                row << book.values(k).value(r);
            rows.push_back(row);
        }
        return rows;
    }

    test::CliRun import(const QString &file, const QStringList &more = {}) const
    {
        // `file` is a name inside `dir`, not a path; `more` goes after the file on the command
        // line.
        return RunCli(QStringList{"--dir", bookDir(), "import", path(file)} + more);
    }

    QTemporaryDir dir;
};

// A list saved by a spreadsheet: code page 932, CR LF between records, LF
// inside quoted cells, the headings first.
TEST_F(ImportTest, ReadsASpreadsheetsCodePage932File)
{
    const QString fixture = QStringLiteral(ORINOTE_FIXTURES_DIR "/spreadsheet-cp932.csv");
    // Runs once with the encoding detected and once with cp932 named; the folder is remade each
    // time so that rows do not pile up.
    for (const QStringList &encoding : {QStringList{}, QStringList{"--encoding", "cp932"}}) {
        SCOPED_TRACE(encoding.join(u' ').toStdString());
        QDir(bookDir()).removeRecursively();
        QDir(dir.path()).mkdir("book");
        const test::CliRun run = RunCli(QStringList{"--dir", bookDir(), "import", fixture} + encoding);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // The heading line is not counted, so three rows are added.
        EXPECT_TRUE(run.outText().contains(QStringLiteral("3 行をメインのデータに追加しました")));
        const std::vector<QStringList> expected{
            {QStringLiteral("山田 太郎"), "taro@example.jp", "", "https://example.jp/",
             QStringLiteral("東京都港区 表参道1-2"), QStringLiteral("ソフト開発, 能力"), QStringLiteral("①㈱～－")},
            {QStringLiteral("ｵﾘﾉｰﾄ"), "", "", "", QStringLiteral("\"引用\""), QStringLiteral("  前後の空白  "), ""},
            {QStringLiteral("表"), QStringLiteral("ソ"), QStringLiteral("能"), "a b c", "", "", QStringLiteral("末尾")},
        };
        EXPECT_EQ(rowsOf(MainBook()), expected);
    }
}

// A UTF-8 file is read in place, looked over and parsed a few megabytes at a
// time: wherever those pieces end (inside a three-byte character, inside a
// quoted field running over lines, or at a byte UTF-8 cannot read), every
// row comes in as the whole file says.
TEST_F(ImportTest, ALargeFileReadsTheSameWhereverItsPiecesEnd)
{
    struct Case {
        const char *name;
        QByteArray bom;
        QByteArray filler;  // repeated past the first pieces
        QByteArray tail;
        QStringList lastRow;
    };
    const QByteArray japanese = QStringLiteral("山田太郎,東京都,\"改行\n入り\",,,,\r\n").toUtf8();
    const Case cases[] = {
        {"WithBom", "\xEF\xBB\xBF", japanese, QStringLiteral("最後,\"a,b\",,,,,x\r\n").toUtf8(),
         {QStringLiteral("最後"), "a,b", "", "", "", "", "x"}},
        {"AsciiWithoutBom", "", "abc,def,,,,,\r\n", "last,\"q\"\"\",,,,,\n", {"last", "q\"", "", "", "", "", ""}},
        // One line of ten megabytes: libcsv takes it in parts.
        {"OneLongQuotedLine", "\xEF\xBB\xBF", japanese,
         "\"" + QStringLiteral("長い,\"\"値").repeated(1 << 20).toUtf8() + "\",,,,,,end\r\n",
         {QStringLiteral("長い,\"値").repeated(1 << 20), "", "", "", "", "", "end"}},
        // Read as code page 932 instead, as a small file would be.
        {"NotUtf8AtTheEnd", "\xEF\xBB\xBF", japanese, "\x82\xA0,,,,,,\r\n",
         {QStringLiteral("あ"), "", "", "", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bookDir()).removeRecursively();
        QDir(dir.path()).mkdir("book");
        // The BOM, when there is one, goes only at the very start of the file.
        QByteArray csv = c.bom;
        qsizetype rows = 0;
        // Fillers are added until the file passes 9 MiB plus 7 bytes, which puts the tail past the
        // first pieces; `rows` counts them. With the 14-byte ASCII filler and no BOM that is
        // 674086 rows, or 9437204 bytes.
        while (csv.size() < (9 << 20) + 7) {
            csv += c.filler;
            ++rows;
        }
        csv += c.tail;
        WriteBytes(path("large.csv"), csv);
        const test::CliRun run = import("large.csv");
        // This case ends in bytes that UTF-8 cannot read, so the whole file is tried as cp932
        // instead, and the Japanese filler cannot be read that way either.
        if (QByteArrayView(c.name) == "NotUtf8AtTheEnd") {
            // The filler is not code page 932 either: refused, not misread.
            EXPECT_EQ(run.code, 1) << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(bookDir()).filePath("net.data")));
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        Book book(MainBookColumns(), QDir(bookDir()));
        ASSERT_EQ(book.load().stoppedBy, ReadStatus::Complete);
        // The fillers plus the tail give `rows + 1` rows, and the tail is at index `rows`.
        ASSERT_EQ(book.model(0)->size(), rows + 1);
        QStringList first, last;
        for (int k = 0; k < book.columnCount(); ++k) {
            first << book.model(k)->at(0).toString();
            last << book.model(k)->at(rows).toString();
        }
        // The first row is checked against the filler parsed by `DecodedFirstRow`, and the last
        // row against the tail.
        EXPECT_EQ(first, DecodedFirstRow(c.filler));
        EXPECT_EQ(last, c.lastRow);
    }
}

// Export, then import into an empty folder: the column files come out byte
// for byte as they were, in either encoding and for either book. Line breaks
// are left out here: the files turn them into spaces (see below).
TEST_F(ImportTest, ExportThenImportGivesTheSameFiles)
{
    const QStringList awkward{"a,b", "say \"hi\"", "\"", ",", " lead", "trail ", "  ", QStringLiteral("①㈱～－"),
                              QStringLiteral("表ソ能"), QStringLiteral("ｵﾘﾉｰﾄ"), "", "a\\b", "=1+1", "NotData"};
    for (const BookDescription *description : AllBooks()) {
        for (const char *encoding : {"utf-8", "cp932"}) {
            SCOPED_TRACE(description->id.toStdString() + " " + encoding);
            QDir(bookDir()).removeRecursively();
            QDir(dir.path()).mkdir("book");
            std::vector<QStringList> rows;
            // Row r, column k takes `awkward[(r + k) mod 14]`, so every value lands in every
            // column somewhere in the 14 rows; for example, row 2, column 3 gets "trail ".
            for (qsizetype r = 0; r < awkward.size(); ++r) {
                QStringList row;
                for (size_t k = 0; k < description->columns.size(); ++k)
                    row << awkward[(r + static_cast<qsizetype>(k)) % awkward.size()];
                rows.push_back(row);
            }
            saveBook(*description, rows);

            const QString csv = path("out.csv");
            // Exports the book named by `--book` into a file rather than to stdout.
            const test::CliRun exported = RunCli({"--dir", bookDir(), "export", "--book", description->id,
                                                  "--encoding", encoding, "-o", csv});
            ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
            const QString copy = dir.filePath("copy");
            QDir(copy).removeRecursively();
            QDir(dir.path()).mkdir("copy");
            // The import goes into an empty folder and names the same book, so the column files it
            // writes can be compared with the originals.
            const test::CliRun imported = RunCli({"--dir", copy, "import", csv, "--book", description->id});
            ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
            // Compared file by file as bytes, so quoting, line endings and encoding must all come
            // out exactly as they went in.
            for (const BookColumn &column : description->columns)
                EXPECT_EQ(ReadBytes(QDir(copy).filePath(column.fileName)),
                          ReadBytes(QDir(bookDir()).filePath(column.fileName)))
                    << column.fileName.toStdString();
        }
    }
}

TEST_F(ImportTest, AppendsColumnsByPositionAfterWhatTheBookHolds)
{
    // Every case appends to this saved row; new rows must come after it.
    saveBook(MainBook(), {{"old", "o@x", "", "", "", "", ""}});
    struct Case {
        const char *name;
        QByteArray csv;
        std::vector<QStringList> added;
    };
    const Case cases[] = {
        {"headings skipped", "名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\nn,e,,,,,\r\n",
         {{"n", "e", "", "", "", "", ""}}},
        {"no headings", "n,e,f,u,1,2,3\r\n", {{"n", "e", "f", "u", "1", "2", "3"}}},
        {"headings in another order are a row", "E-mail,名前,E-mail(2,URL,その他1,その他2,その他3\n",
         {{"E-mail", "名前", "E-mail(2", "URL", "その他1", "その他2", "その他3"}}},
        {"short rows padded", "a\r\nb,c\r\n", {{"a", "", "", "", "", "", ""}, {"b", "c", "", "", "", "", ""}}},
        {"line breaks become spaces", "\"x\ny\",\"p\r\nq\"\r\n", {{"x y", "p q", "", "", "", "", ""}}},
        {"blank lines skipped", "\r\nz\r\n\r\n", {{"z", "", "", "", "", "", ""}}},
        // A first row is held as possible headings only while it can be them.
        {"a first row with a value longer than any heading",
         "名前,\"" + QByteArray(300000, 'x') + "\",,URL\r\n",
         {{QStringLiteral("名前"), QString(300000, u'x'), "", "URL", "", "", ""}}},
    };
    // `expected` grows with each case because the cases run in order on the same book.
    std::vector<QStringList> expected = rowsOf(MainBook());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path("in.csv"), c.csv);
        const test::CliRun run = import("in.csv");
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(rowsOf(MainBook()), expected);
    }
}

// A file holding only the heading line adds no rows; the command still succeeds and the folder
// stays byte for byte as it was.
TEST_F(ImportTest, AFileWithNoRowsWritesNothing)
{
    saveBook(MainBook(), {{"old", "", "", "", "", "", ""}});
    const auto before = SnapshotDir(bookDir());
    WriteBytes(path("empty.csv"), "名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n");
    const test::CliRun run = import("empty.csv");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(SnapshotDir(bookDir()), before);
}

// A refused file changes nothing in the folder, and the message names the
// file, the row and the column.
TEST_F(ImportTest, ARefusedFileLeavesEveryFileByteIdentical)
{
    saveBook(MainBook(), {{"keep", "k@x", "", "", "", "", ""}});
    struct Case {
        const char *name;
        QByteArray csv;
        QStringList options;
        QStringList says;
    };
    const Case cases[] = {
        {"a row too wide", "名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n1,2,3,4,5,6,7\r\n1,2,3,4,5,6,7,8\r\n",
         {}, {"3 行目", "8 列目"}},
        {"a character the files cannot store", "a,b,c😀\r\n", {}, {"1 行目", "3 列目（E-mail(2）", "U+1F600"}},
        {"the first of several, after blank lines", "\r\n\r\nx,한\r\ny,😀\r\n", {}, {"3 行目", "2 列目", "U+D55C"}},
        {"a too wide row before a bad character", "1,2,3,4,5,6,7,8\r\n😀\r\n", {}, {"1 行目", "8 列目"}},
        {"a too wide first row of long values", QByteArray(200000, 'x') + ",2,3,4,5,6,7,8\r\n", {},
         {"1 行目", "8 列目"}},
        {"a first row wider than any book", QByteArray(",").repeated(100000) + "\r\n", {}, {"1 行目", "8 列目"}},
        {"a bad character deep in a long first value", QByteArray(200000, 'x') + "😀\r\n", {},
         {"1 行目", "1 列目", "U+1F600"}},
        {"a code point that keeps a file's byte", "a,b\xF4\x8F\xBA\x81\r\n", {}, {"1 行目", "2 列目", "U+10FE81"}},
        {"bytes UTF-8 cannot read", "a,\xFF\xFE\r\n", {"--encoding", "utf-8"}, {"1 行目", "2 列目", "UTF-8"}},
        {"bytes no encoding can read", "ok\r\na,\x81\x20\r\n", {}, {"2 行目", "2 列目", "コードページ 932"}},
        {"a quote out of place", "a\r\n\"b\"c\r\n", {}, {"2 行目", "CSV"}},
        {"the other book's headings",
         "日付,時刻,タイトル1,内容1,タイトル2,内容2,タイトル3,内容3,タイトル4,内容4,タイトル5,内容5\r\n", {},
         {"1 行目", "--book second"}},
    };
    // All cases run against the same saved book, and each must leave it unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path("bad.csv"), c.csv);
        const auto before = SnapshotDir(bookDir());
        const test::CliRun run = import("bad.csv", c.options);
        EXPECT_EQ(run.code, 1);
        // The message quotes the file's path exactly as it was given.
        EXPECT_TRUE(run.err.contains(QStringLiteral("「%1」").arg(path("bad.csv")))) << run.err.toStdString();
        for (const QString &part : c.says)
            EXPECT_TRUE(run.err.contains(part)) << part.toStdString() << " in " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("何も書き込んでいません")));
        EXPECT_EQ(SnapshotDir(bookDir()), before);
    }
}

// Code page 932 has a neighbour in place of a few characters: the file holds
// the neighbour's bytes, so the book holds the neighbour, and stderr says so.
TEST_F(ImportTest, StoresNeighboursOfTheCodePageAndTellsEachKind)
{
    struct Case {
        QString typed;
        QString stored;
        QString told;  // empty: nothing to tell
    };
    const Case cases[] = {
        {QStringLiteral("〜"), QStringLiteral("～"), QStringLiteral("〜 (U+301C) → ～ (U+FF5E): 1 か所")},
        {QStringLiteral("−"), QStringLiteral("－"), QStringLiteral("− (U+2212) → － (U+FF0D): 1 か所")},
        {QStringLiteral("‖"), QStringLiteral("∥"), QStringLiteral("‖ (U+2016) → ∥ (U+2225): 1 か所")},
        {QStringLiteral("—"), QStringLiteral("―"), QStringLiteral("— (U+2014) → ― (U+2015): 1 か所")},
        {QStringLiteral("¢"), QStringLiteral("￠"), QStringLiteral("¢ (U+00A2) → ￠ (U+FFE0): 1 か所")},
        {QStringLiteral("£"), QStringLiteral("￡"), QStringLiteral("£ (U+00A3) → ￡ (U+FFE1): 1 か所")},
        {QStringLiteral("¬"), QStringLiteral("￢"), QStringLiteral("¬ (U+00AC) → ￢ (U+FFE2): 1 か所")},
        {QStringLiteral("¥100"), QStringLiteral("\\100"), QStringLiteral("¥ (U+00A5) → \\ (U+005C): 1 か所")},
        {QStringLiteral("‾"), QStringLiteral("~"), QStringLiteral("‾ (U+203E) → ~ (U+007E): 1 か所")},
        {QStringLiteral("～－∥￠\\~"), QStringLiteral("～－∥￠\\~"), {}},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QDir(bookDir()).removeRecursively();
        QDir(dir.path()).mkdir("book");
        // The typed text goes into the second cell, so it lands in the E-mail column and in
        // `net2.data`.
        WriteBytes(path("in.csv"), ("x," + c.typed + "\r\n").toUtf8());
        const test::CliRun run = import("in.csv");
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(rowsOf(MainBook()), (std::vector<QStringList>{{"x", c.stored, "", "", "", "", ""}}));
        // `net2.data` holds the stored value quoted and encoded as cp932, followed by CR LF.
        EXPECT_EQ(ReadBytes(QDir(bookDir()).filePath("net2.data")), "\"" + EncodeCp932(c.stored) + "\"\r\n");
        // An empty `told` means stderr must stay empty: characters cp932 already holds are stored
        // without any note.
        if (c.told.isEmpty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.contains(c.told + QStringLiteral("、最初は 1 行目、2 列目（E-mail）")))
                << run.err.toStdString();
        }
    }

    // Each kind once, with its count and where it first appears.
    QDir(bookDir()).removeRecursively();
    QDir(dir.path()).mkdir("book");
    WriteBytes(path("in.csv"), QStringLiteral("名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n"
                                              "a,b\r\n東京〜大阪,,,,,,10〜20\r\n\r\n¥,−1,〜\r\n")
                                   .toUtf8());
    const test::CliRun run = import("in.csv");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("注意: コードページ 932 で近い文字として保存される文字を、その文字に置き換えました:\n"
                                      "  〜 (U+301C) → ～ (U+FF5E): 3 か所、最初は 3 行目、1 列目（名前）\n"
                                      "  ¥ (U+00A5) → \\ (U+005C): 1 か所、最初は 5 行目、1 列目（名前）\n"
                                      "  − (U+2212) → － (U+FF0D): 1 か所、最初は 5 行目、2 列目（E-mail）\n"));
    EXPECT_EQ(rowsOf(MainBook()).at(1),
              (QStringList{QStringLiteral("東京～大阪"), "", "", "", "", "", QStringLiteral("10～20")}));
}

// Control characters would go raw into the column files and from there into
// every export; tab is the one a list keeps.
TEST_F(ImportTest, RefusesControlCharactersLeavingEveryFileByteIdentical)
{
    saveBook(MainBook(), {{"keep", "k@x", "", "", "", "", ""}});
    struct Case {
        QByteArray csv;
        const char *encoding;
        QStringList says;
    };
    // The length is given explicitly so that the NUL byte stays part of the data.
    const Case cases[] = {
        {QByteArray("a,b\0c\r\n", 7), "auto", {"1 行目", "2 列目（E-mail）", "U+0000"}},
        {"a\x01\r\n", "auto", {"1 行目", "1 列目（名前）", "U+0001"}},
        {"ok\r\n\r\n,,,,,,\x1F\r\n", "utf-8", {"3 行目", "7 列目（その他3）", "U+001F"}},
        {"\"a\x7F\"\r\n", "auto", {"1 行目", "1 列目", "U+007F"}},
        {"\x95\x5C,\x1B[0m\r\n", "cp932", {"1 行目", "2 列目", "U+001B"}},
        {"\x95\x5C,\x08\r\n", "auto", {"1 行目", "2 列目", "U+0008"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says.join(u' ').toStdString());
        WriteBytes(path("bad.csv"), c.csv);
        // `EveryFile` covers the whole temporary directory, so a file left beside the book folder
        // would show up as well.
        const auto before = EveryFile(dir.path());
        const test::CliRun run = import("bad.csv", {"--encoding", c.encoding});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("「%1」").arg(path("bad.csv")))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("制御文字"))) << run.err.toStdString();
        for (const QString &part : c.says)
            EXPECT_TRUE(run.err.contains(part)) << part.toStdString() << " in " << run.err.toStdString();
        EXPECT_EQ(EveryFile(dir.path()), before);
    }
    // After every refusal the book still holds only its one saved row.
    EXPECT_EQ(rowsOf(MainBook()), (std::vector<QStringList>{{"keep", "k@x", "", "", "", "", ""}}));
}

// When the bytes are valid in both encodings the choice is told, with the
// option that makes the other one.
TEST_F(ImportTest, SaysWhichEncodingItTookWhenBothFit)
{
    struct Case {
        QByteArray csv;
        QString stored;
        QString told;
    };
    const Case cases[] = {
        {"\xC3\xBD\r\n", QStringLiteral("ﾃｽ"), QStringLiteral("コードページ 932 として読みました。違うときは --encoding utf-8")},
        {"\xE6\x97\xA5\r\n", QStringLiteral("日"), QStringLiteral("UTF-8 として読みました。違うときは --encoding cp932")},
        {"abc\r\n", "abc", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QDir(bookDir()).removeRecursively();
        QDir(dir.path()).mkdir("book");
        WriteBytes(path("in.csv"), c.csv);
        const test::CliRun run = import("in.csv");
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(rowsOf(MainBook()).at(0).at(0), c.stored);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.contains(c.told)) << run.err.toStdString();
        }
    }
}

TEST_F(ImportTest, RefusesWhileAnotherProgramHoldsTheFolder)
{
    saveBook(MainBook(), {{"keep", "", "", "", "", "", ""}});
    WriteBytes(path("in.csv"), "a,b\r\n");
    const FolderLock window{QDir(bookDir())};
    // The hold is confirmed before the run, so the refusal below comes from the lock being held.
    ASSERT_EQ(window.state(), FolderLock::State::Held);
    const auto before = SnapshotDir(bookDir());

    const test::CliRun run = import("in.csv");

    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("使っています"))) << run.err.toStdString();
    EXPECT_EQ(SnapshotDir(bookDir()), before);
}

// Appending to a book whose columns do not line up would put the new values
// at different positions in different columns.
TEST_F(ImportTest, RefusesABookThatIsNotWhole)
{
    saveBook(MainBook(), {{"1", "", "", "", "", "", ""}, {"2", "", "", "", "", "", ""}});
    WriteBytes(path("in.csv"), "a,b\r\n");
    // The damages accumulate: the second case runs with `net3.data` still short from the first.
    // `net3.data` is left with one row while the other columns have two.
    const std::pair<const char *, std::function<void()>> damages[] = {
        {"a short column", [this] { WriteBytes(QDir(bookDir()).filePath("net3.data"), "\"\"\r\n"); }},
        {"a missing column", [this] { QFile::remove(QDir(bookDir()).filePath("net5.data")); }},
    };
    for (const auto &[name, damage] : damages) {
        SCOPED_TRACE(name);
        damage();
        const auto before = SnapshotDir(bookDir());
        const test::CliRun run = import("in.csv");
        EXPECT_EQ(run.code, 1);
        // The error must point the user to the check command.
        EXPECT_TRUE(run.err.contains(QStringLiteral("check"))) << run.err.toStdString();
        EXPECT_EQ(SnapshotDir(bookDir()), before);
    }
}

TEST_F(ImportTest, StartsANewBookInAnEmptyOrErasedFolder)
{
    WriteBytes(path("in.csv"), "n,e\r\n");
    ASSERT_EQ(import("in.csv").code, 0);
    EXPECT_EQ(rowsOf(MainBook()), (std::vector<QStringList>{{"n", "e", "", "", "", "", ""}}));

    // The return value of `erase` is not checked here.
    Book(MainBook().columns, QDir(bookDir())).erase();
    ASSERT_EQ(import("in.csv").code, 0);
    EXPECT_EQ(rowsOf(MainBook()), (std::vector<QStringList>{{"n", "e", "", "", "", "", ""}}))
        << "an erased book loads empty, as in the window";
}

TEST_F(ImportTest, ExportWritesEachFormat)
{
    saveBook(MainBook(), {{QStringLiteral("山田 太郎"), "t@x.jp", "", "https://x.jp/", "a,b", "", ""}});
    const test::CliRun csv = RunCli({"--dir", bookDir(), "export"});
    ASSERT_EQ(csv.code, 0);
    // The UTF-8 export starts with a BOM and a heading line, and quotes a value that contains a
    // comma.
    EXPECT_EQ(csv.out, QStringLiteral("\uFEFF名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n"
                                      "山田 太郎,t@x.jp,,https://x.jp/,\"a,b\",,\r\n")
                           .toUtf8());

    const test::CliRun cp932 = RunCli({"--dir", bookDir(), "export", "--encoding", "cp932"});
    // `sliced(3)` drops the three BOM bytes: the cp932 export is the same text without a BOM.
    EXPECT_EQ(cp932.out, EncodeCp932(QString::fromUtf8(csv.out.sliced(3))));

    const test::CliRun json = RunCli({"--dir", bookDir(), "export", "--format", "json"});
    ASSERT_EQ(json.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("名前")).toString(), QStringLiteral("山田 太郎"));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("その他1")).toString(), "a,b");
    // Seven keys, one per main-book column.
    EXPECT_EQ(rows[0].toObject().size(), 7);

    const test::CliRun vcard = RunCli({"--dir", bookDir(), "export", "--format", "vcard"});
    ASSERT_EQ(vcard.code, 0);
    // The name is split at its space into the family and given parts of N.
    EXPECT_TRUE(vcard.out.contains("N:山田;太郎;;;\r\n"));

    // An empty folder exports only the heading line, is told to be empty, and gains no files.
    ASSERT_TRUE(QDir(dir.path()).mkdir("nothing"));
    const test::CliRun empty = RunCli({"--dir", dir.filePath("nothing"), "export"});
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(QDir(dir.filePath("nothing")).isEmpty()) << "export creates nothing";
    EXPECT_EQ(empty.out, "\xEF\xBB\xBF名前,E-mail,E-mail(2,URL,その他1,その他2,その他3\r\n");
    EXPECT_TRUE(empty.err.contains(QStringLiteral("空です")));
}

// Bytes kept from a file are written out as the lists show them.
TEST_F(ImportTest, ExportWritesWhatTheListsShow)
{
    // Every column file gets one empty quoted row first, and two of them are then overwritten with
    // the values under test.
    for (const BookColumn &column : MainBookColumns())
        WriteBytes(QDir(bookDir()).filePath(column.fileName), "\"\"\r\n");
    WriteBytes(QDir(bookDir()).filePath("net.data"), "\"a\x80 \x87\x90\"\r\n");
    // An unquoted value ended by LF alone.
    WriteBytes(QDir(bookDir()).filePath("net2.data"), "x@y\n");

    const test::CliRun csv = RunCli({"--dir", bookDir(), "export"});
    ASSERT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.endsWith(QStringLiteral("\r\na〓 ≒,x@y,,,,,\r\n").toUtf8())) << csv.out.toStdString();
    EXPECT_TRUE(csv.err.contains(QStringLiteral("「net.data」の 1 行目などに読めないバイト"))) << csv.err.toStdString();
    EXPECT_FALSE(csv.err.contains(QStringLiteral("net2.data"))) << "a line's odd shape is no unreadable byte";

    const test::CliRun cp932 = RunCli({"--dir", bookDir(), "export", "--encoding", "cp932"});
    // The cp932 export writes the characters shown for those bytes, not the original bytes.
    EXPECT_TRUE(cp932.out.endsWith("\r\na\x81\xAC \x81\xE0,x@y,,,,,\r\n"));

    const test::CliRun json = RunCli({"--dir", bookDir(), "export", "--format", "json"});
    const QJsonObject row = QJsonDocument::fromJson(json.out).array().at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("名前")).toString(), QStringLiteral("a〓 ≒"));
    EXPECT_EQ(row.value(QStringLiteral("E-mail")).toString(), QStringLiteral("x@y"));

    const test::CliRun vcard = RunCli({"--dir", bookDir(), "export", "--format", "vcard"});
    EXPECT_TRUE(vcard.out.contains(QStringLiteral("FN:a〓 ≒\r\nEMAIL;PREF=1:x@y\r\n").toUtf8()))
        << vcard.out.toStdString();
}

// While a window holds the folder, export reads the files as they stand and
// leaves a save it might be making alone.
TEST_F(ImportTest, ExportOfFilesNoOrinoteHasUsedWritesNothingThere)
{
    // Column files written directly, with no save by the program: export reads them as they are
    // and changes nothing in the folder.
    for (const BookColumn &column : MainBookColumns())
        WriteBytes(QDir(bookDir()).filePath(column.fileName), "\"v\"\r\n");
    const auto before = SnapshotDir(bookDir());
    const test::CliRun run = RunCli({"--dir", bookDir(), "export", "--encoding", "cp932"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.endsWith("\r\nv,v,v,v,v,v,v\r\n"));
    EXPECT_EQ(SnapshotDir(bookDir()), before);
}

TEST_F(ImportTest, ExportReadsAHeldFolderWithoutTouchingIt)
{
    saveBook(MainBook(), {{"a", "", "", "", "", "", ""}});
    // A `FolderLock` on the folder stays held for the rest of the test.
    const FolderLock window{QDir(bookDir())};
    const auto before = SnapshotDir(bookDir());
    const test::CliRun run = RunCli({"--dir", bookDir(), "export", "--encoding", "cp932"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.endsWith("\r\na,,,,,,\r\n"));
    EXPECT_EQ(SnapshotDir(bookDir()), before);

    // A save caught before its commit: the book is still the one committed,
    // and the new file is left to the program that holds the folder.
    const QString staged = NewVersionPath(ColumnDestination(QDir(bookDir()).filePath("net3.data")));
    WriteBytes(staged, "\"half\"\r\n");
    const test::CliRun busy = RunCli({"--dir", bookDir(), "export", "--encoding", "cp932"});
    EXPECT_EQ(busy.code, 0);
    EXPECT_TRUE(busy.out.endsWith("\r\na,,,,,,\r\n")) << busy.out.toStdString();
    EXPECT_TRUE(busy.err.contains(QStringLiteral("保存の途中"))) << busy.err.toStdString();
    // Export leaves the staged file in place for the program that holds the folder.
    EXPECT_TRUE(QFile::exists(staged));
}

}  // namespace
}  // namespace orinote
