/*
 * Checks Book, which holds one list of texts per column and keeps each column in its own file
 * under a directory. The column tables give each book its file names and headings. load() reads
 * the files in table order into the ColumnModel lists and stops at the first file it cannot open.
 * save() writes every file with the first column's row count and changes nothing when any file
 * fails, while erase() removes only the first file. read() and show() split a load so it can run
 * apart from the lists and be stopped through BookProgress; save and erase can be stopped only
 * before their commit record.
 */
#include "book.h"
#include "booktables.h"
#include "filebytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace orinote {
namespace {

using test::ReadBytes;
using test::SnapshotDir;
using test::WriteBytes;

// Each test gets a fresh temporary directory and a main book over it, so no test sees another's
// files.
class BookTest : public testing::Test {
protected:
    // Every name is taken relative to the temporary directory; write and read go through the
    // shared byte helpers, so no text conversion comes between the test and the file.
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const { WriteBytes(path(name), bytes); }
    QByteArray read(const QString &name) const { return ReadBytes(path(name)); }

    QTemporaryDir dir;
    // Declared after dir on purpose: members are built in declaration order, and this Book needs
    // dir.path() to exist already.
    Book main{MainBookColumns(), QDir(dir.path())};
};

// The first file of each book has no number and the second gets "2": net.data, net2.data and so on
// up to net7.data, or secondstage.data up to secondstage12.data.
TEST(BookTables, NameTheFilesOfBothBooks)
{
    QStringList mainNames, secondNames;
    for (const BookColumn &c : MainBookColumns())
        mainNames << c.fileName;
    for (const BookColumn &c : SecondStageColumns())
        secondNames << c.fileName;
    EXPECT_EQ(mainNames, QStringList({"net.data", "net2.data", "net3.data", "net4.data", "net5.data",
                                      "net6.data", "net7.data"}));
    ASSERT_EQ(secondNames.size(), 12);
    EXPECT_EQ(secondNames.first(), "secondstage.data");
    EXPECT_EQ(secondNames[1], "secondstage2.data");
    EXPECT_EQ(secondNames.last(), "secondstage12.data");
}

// Headings name the columns in lists and messages: each must tell its column apart.
TEST(BookTables, HeadOneColumnEach)
{
    // Holds a reference, so each case points at the one description that MainBook() or
    // SecondStageBook() returns.
    struct Case {
        const BookDescription &book;
        QString id;
        QStringList headings;
    };
    const Case cases[] = {
        {MainBook(), "main", {"名前", "E-mail", "E-mail(2", "URL", "その他1", "その他2", "その他3"}},
        {SecondStageBook(), "second",
         {"日付", "時刻", "タイトル1", "内容1", "タイトル2", "内容2", "タイトル3", "内容3", "タイトル4", "内容4",
          "タイトル5", "内容5"}},
    };
    for (const Case &c : cases) {
        QStringList headings;
        for (const BookColumn &column : c.book.columns)
            headings << column.heading;
        EXPECT_EQ(c.book.id, c.id);
        EXPECT_EQ(headings, c.headings);
    }
    // Compares pointers, so AllBooks() must hand back those very objects, main book first.
    EXPECT_EQ(AllBooks(), (std::vector<const BookDescription *>{&MainBook(), &SecondStageBook()}));
}

// Here net.data and net2.data are read, net3.data is missing, so columnsRead is 2 and net4.data is
// never opened; columns 2 to 6 keep r3 to r7 from before the load.
TEST_F(BookTest, LoadStopsAtTheFirstFileThatCannotBeOpened)
{
    main.appendRow({"r1", "r2", "r3", "r4", "r5", "r6", "r7"});
    write("net.data", "\"a\"\r\n\"b\"\r\n");
    write("net2.data", "\"x\"\r\n");
    write("net4.data", "\"never read\"\r\n");

    const LoadOutcome outcome = main.load();

    EXPECT_EQ(outcome.columnsRead, 2);
    EXPECT_EQ(outcome.stoppedBy, ReadStatus::NotOpened);
    EXPECT_EQ(main.values(0), QStringList({"a", "b"}));
    EXPECT_EQ(main.values(1), QStringList({"x"}));
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(main.values(k), QStringList({QStringLiteral("r%1").arg(k + 1)})) << "column " << k;
}

// A load replaces each list rather than adding to it: two loads give 1, 2 and not 1, 2, 1, 2.
TEST_F(BookTest, LoadTwiceGivesEachValueOnce)
{
    for (const BookColumn &c : MainBookColumns())
        write(c.fileName, "\"1\"\r\n\"2\"\r\n");
    main.load();
    main.load();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(main.values(k), QStringList({"1", "2"}));
}

// net.data has one line and net{k}.data has k lines, so column index k ends with k + 1 values: a
// load does not trim or pad the other columns to the first one's length.
TEST_F(BookTest, LoadKeepsEachFilesOwnLength)
{
    write("net.data", "\"1\"\r\n");
    for (int k = 2; k <= 7; ++k)
        write(QStringLiteral("net%1.data").arg(k), QByteArray("\"v\"\r\n").repeated(k));
    EXPECT_EQ(main.load().stoppedBy, ReadStatus::Complete);
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ(main.values(k).size(), k + 1);
}

// A directory under a column's file name counts as a file that cannot be opened: column 0 is read,
// and column 1 keeps "keep".
TEST_F(BookTest, LoadOfADirectoryStopsLikeAMissingFile)
{
    write("net.data", "\"a\"\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("net2.data"));
    main.appendRow({"", "keep", "", "", "", "", ""});
    main.load();
    EXPECT_EQ(main.values(0), QStringList({"a"}));
    EXPECT_EQ(main.values(1), QStringList({"keep"}));
}

// The first column has two rows, so every file gets two lines; column 2 lost its second value and
// is written with an empty "" line, and column 3's third value "extra" is left out.
TEST_F(BookTest, SaveWritesTheFirstColumnsRowCountToEveryFile)
{
    main.appendRow({"n1", "e1", "x1", "u1", "o1", "p1", "q1"});
    main.appendRow({"n2", "e2", "x2", "u2", "o2", "p2", "q2"});
    main.model(2)->removeRows(1, 1);                      // shorter column: padded
    main.model(3)->insertRows(2, 1);                      // longer column: cut
    main.model(3)->setData(main.model(3)->index(2), "extra");

    // save() returns an empty optional on success and the error otherwise.
    ASSERT_FALSE(main.save().has_value());

    EXPECT_EQ(read("net.data"), QByteArray("\"n1\"\r\n\"n2\"\r\n"));
    EXPECT_EQ(read("net3.data"), QByteArray("\"x1\"\r\n\"\"\r\n"));
    EXPECT_EQ(read("net4.data"), QByteArray("\"u1\"\r\n\"u2\"\r\n"));
}

// With no rows in the first column the row count is zero, so all seven files end up empty although
// the other columns still hold a value.
TEST_F(BookTest, SaveWithAnEmptyFirstColumnEmptiesEveryFile)
{
    main.appendRow({"n", "e", "x", "u", "o", "p", "q"});
    main.model(0)->removeRows(0, 1);
    ASSERT_FALSE(main.save().has_value());
    for (const BookColumn &c : MainBookColumns())
        EXPECT_EQ(read(c.fileName), QByteArray()) << c.fileName.toStdString();
}

// Compares byte for byte with the files kept under ORINOTE_GOLDEN_DIR, then has a second Book over
// the same directory read them back, so wide characters, spaces and commas survive a round trip.
TEST_F(BookTest, SaveMatchesTheGoldenFilesAndLoadsBack)
{
    main.appendRow({QStringLiteral("山田太郎"), "taro@example.com", "", "https://example.org/",
                    QStringLiteral("ｱｲｳ ①㈱"), " spaced ", "a,b"});
    main.appendRow({"NotData", "NotData", "NotData", "NotData", "NotData", "NotData", "NotData"});
    ASSERT_FALSE(main.save().has_value());
    for (const BookColumn &c : MainBookColumns())
        EXPECT_EQ(read(c.fileName), ReadBytes(QStringLiteral(ORINOTE_GOLDEN_DIR "/mainbook/") + c.fileName))
            << c.fileName.toStdString();

    Book reloaded(MainBookColumns(), QDir(dir.path()));
    reloaded.load();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(reloaded.values(k), main.values(k));
}

// Reads what each row displays rather than values(), so the odd-file cases see exactly what a list
// would show.
QStringList Shown(const ColumnModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row).data().toString();
    return shown;
}

// name becomes the test's own name through the generator at the end of INSTANTIATE_TEST_SUITE_P.
struct OddFileCase {
    const char *name;
    QByteArray bytes;
    QStringList shown;
};

// Whatever a file holds, the lists show one entry per line, and a load and
// save with no change in between writes the very same bytes back.
class OddFile : public BookTest, public testing::WithParamInterface<OddFileCase> {};

// All seven files get the same bytes but only column 0 is checked for display; the byte check
// covers every file, so each entry a load shows, 〓 included, must be saved back as the bytes it
// came from.
TEST_P(OddFile, ShowsOneEntryPerLineAndSavesTheSameBytes)
{
    const OddFileCase &c = GetParam();
    for (const BookColumn &column : MainBookColumns())
        write(column.fileName, c.bytes);

    ASSERT_EQ(main.load().stoppedBy, ReadStatus::Complete);
    EXPECT_EQ(Shown(*main.model(0)), c.shown);
    ASSERT_FALSE(main.save().has_value());

    for (const BookColumn &column : MainBookColumns())
        EXPECT_EQ(read(column.fileName), c.bytes) << column.fileName.toStdString();
}

// CR, LF and CRLF each end one line: MixedLineEnds reads as CR, CRLF, LF, "a" LF, CR, then "b"
// with no ending, giving "", "", "", "a", "", "b"; a file with no bytes gives no entries.
INSTANTIATE_TEST_SUITE_P(
    AsRead, OddFile,
    testing::Values(
        // Bytes that are no character of the code page show as 〓.
        OddFileCase{"NeverALeadByte", "\"\x80" "A\"\r\n\"B\"\r\n", {QStringLiteral("〓A"), "B"}},
        OddFileCase{"LoneLeadByte", "\"\x81\"\r\n\"C\"\r\n", {QStringLiteral("〓"), "C"}},
        OddFileCase{"LeadByteBeforeLineEnd", "\"\x81\r\nx\x9F", {QStringLiteral("〓"), QStringLiteral("x〓")}},
        OddFileCase{"UnassignedPair", "\"\x85\x40\"\r\n", {QStringLiteral("〓@")}},
        OddFileCase{"HighBytes", "\"\xA0\xFD\xFE\xFF\"\r\n", {QStringLiteral("〓〓〓〓")}},
        OddFileCase{"ZeroByte", QByteArray("\"a\0b\"\r\n", 7), {QStringLiteral("a") + QChar(0) + "b"}},
        // Pairs that are another pair's character show as that character.
        OddFileCase{"NecCopies", "\"\x87\x90\x81\xE0\"\r\n\"\xED\x40\xFA\x4A\"\r\n",
                    {QStringLiteral("≒≒"), QStringLiteral("纊Ⅰ")}},
        // Lines the writer never makes.
        OddFileCase{"NoFinalLineEnd", "\"a\"\r\n\"b\"", {"a", "b"}},
        OddFileCase{"ExtraBareLineEnd", "\"a\"\r\n\r\n", {"a", ""}},
        OddFileCase{"LoneLf", "\"a\"\n\"b\"\n", {"a", "b"}},
        OddFileCase{"LoneCr", "\"a\"\r\"b\"\r", {"a", "b"}},
        OddFileCase{"CrCrLf", "\"a\"\r\r\n", {"a", ""}},
        OddFileCase{"MixedLineEnds", "\r\r\n\n\"a\"\n\r\"b", {"", "", "", "a", "", "b"}},
        OddFileCase{"Unquoted", "abc\r\nx,y\r\n", {"abc", "x,y"}},
        OddFileCase{"NoClosingQuote", "\"abc\r\n\"\r\n", {"abc", ""}},
        OddFileCase{"LoneQuoteAtTheEnd", "\"a\"\r\n\"", {"a", ""}},
        OddFileCase{"TextAfterClosingQuote", "\"a\"b\r\n", {"a\"b"}},
        OddFileCase{"TrailingQuoteOnly", "abc\"\r\n", {"abc\""}},
        OddFileCase{"CommaSeparated", "\"a\",\"b\"\r\n", {"a\",\"b"}},
        OddFileCase{"UnquotedLastLine", "\"a\"\r\nlast", {"a", "last"}},
        OddFileCase{"Empty", QByteArray(), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BookTest, ARowAfterAFileWithoutAFinalLineEndGetsALineOfItsOwn)
{
    write("net.data", "\"a\"\r\n\"b\"");
    write("net2.data", "\"x\x80\"");  // shorter than the first column: padded
    main.load();
    ASSERT_FALSE(main.appendRow({"c", "d"}).has_value());
    ASSERT_FALSE(main.save().has_value());

    EXPECT_EQ(read("net.data"), QByteArray("\"a\"\r\n\"b\"\r\n\"c\"\r\n"));
    EXPECT_EQ(read("net2.data"), QByteArray("\"x\x80\"\r\n\"d\"\r\n\"\"\r\n"));
    Book reloaded(MainBookColumns(), QDir(dir.path()));
    reloaded.load();
    EXPECT_EQ(Shown(*reloaded.model(0)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Shown(*reloaded.model(1)), QStringList({QStringLiteral("x〓"), "d", ""}));
}

// A save that fails at any column leaves every file as it was: before the
// failing column, after it, and the failing one itself.
class SaveFailure : public BookTest, public testing::WithParamInterface<int> {};

// The failing column's file name is taken by a directory, so opening it for the save fails; the
// other eleven files hold "old", and the snapshot after the failed save must equal the one before.
TEST_P(SaveFailure, LeavesEveryFileByteIdentical)
{
    const int failing = GetParam();
    const ColumnTable &columns = SecondStageColumns();
    Book book(columns, QDir(dir.path()));
    for (int k = 0; k < 12; ++k) {
        if (k != failing)
            write(columns[static_cast<size_t>(k)].fileName, QByteArray("\"old\"\r\n"));
    }
    // A directory under a column's file name makes that column fail, as in the load test above.
    ASSERT_TRUE(QDir(dir.path()).mkdir(columns[static_cast<size_t>(failing)].fileName));
    QStringList row;
    for (int k = 0; k < 12; ++k)
        row << QStringLiteral("new%1").arg(k);
    book.appendRow(row);
    const auto before = SnapshotDir(dir.path());

    const auto error = book.save();

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->fileName, columns[static_cast<size_t>(failing)].fileName);
    EXPECT_FALSE(error->reason.isEmpty());
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    // The failed save still leaves the appended row in the book, so nothing typed is lost.
    EXPECT_EQ(book.values(0).size(), 1);
}

// Range(0, 12) gives 0 to 11: one run per second-stage column, so the failure comes first, last
// and at every place between.
INSTANTIATE_TEST_SUITE_P(EachColumn, SaveFailure, testing::Range(0, 12));

// net.data is made owner read and write only, and net2.data becomes a link into real/; after the
// save the bits must be the same, the link must still be a link, and the new value must be in the
// file it points to.
TEST_F(BookTest, SaveKeepsPermissionBitsAndFollowsSymlinks)
{
    write("net.data", "\"old\"\r\n");
    QFile::setPermissions(path("net.data"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    write("real/net2.data", "\"old\"\r\n");
    ASSERT_TRUE(QFile::link(path("real/net2.data"), path("net2.data")));
    main.appendRow({"a", "b", "c", "d", "e", "f", "g"});

    ASSERT_FALSE(main.save().has_value());

    // In Qt's permission flags 0x7000 covers owner, 0x0070 group and 0x0007 other; the user bits
    // (0x0700), which follow the running user, are masked off.
    constexpr auto ownerGroupOther = QFileDevice::Permissions::fromInt(0x7077);
    EXPECT_EQ(QFile::permissions(path("net.data")) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(QFileInfo(path("net2.data")).isSymLink());
    EXPECT_EQ(read("real/net2.data"), QByteArray("\"b\"\r\n"));
}

// Only net.data goes; net2.data to net7.data keep "v", and the book's own values are untouched.
TEST_F(BookTest, EraseRemovesOnlyTheFirstFile)
{
    for (const BookColumn &c : MainBookColumns())
        write(c.fileName, "\"v\"\r\n");
    main.appendRow({"a", "b", "c", "d", "e", "f", "g"});

    main.erase();
    main.erase();  // missing now: nothing happens

    EXPECT_FALSE(QFile::exists(path("net.data")));
    for (int k = 2; k <= 7; ++k)
        EXPECT_EQ(read(QStringLiteral("net%1.data").arg(k)), QByteArray("\"v\"\r\n"));
    EXPECT_EQ(main.values(0), QStringList({"a"}));
    // With net.data gone the load stops at column 0, so the shown "a" stays.
    main.load();  // finds no first file: the book stays as shown
    EXPECT_EQ(main.values(0), QStringList({"a"}));
}

// After this load the lengths are 2, 0, 0, and so on, so each value goes to the end of its own
// column: column 0 gets "" as its third value while "NotData" becomes column 1's first.
TEST_F(BookTest, AppendRowAddsOneValueToTheEndOfEachColumn)
{
    write("net.data", "\"a\"\r\n\"b\"\r\n");
    main.load();  // lengths now differ: 2, 0, 0, ...
    ASSERT_FALSE(main.appendRow({"", "NotData", "a,b", " x ", "q\"q", "", ""}).has_value());
    EXPECT_EQ(main.values(0), QStringList({"a", "b", ""}));
    EXPECT_EQ(main.values(1), QStringList({"NotData"}));
    EXPECT_EQ(main.values(4), QStringList({"q\"q"}));
}

// Each refusal names column 3 and the character, and the size check afterwards shows that a
// refused row adds nothing to any column, not even the columns before it.
TEST_F(BookTest, AppendRowRefusesAValueTheFilesCannotStore)
{
    main.appendRow({"1", "2", "3", "4", "5", "6", "7"});
    // An emoji, and the code points that keep a file's odd bytes and lines,
    // which a person must not be able to type in.
    for (const char32_t c : {char32_t(0x1F389), char32_t(0x10FE80), char32_t(0x108790), char32_t(0x10FF05)}) {
        // These code points are all above 0xFFFF, so each becomes two UTF-16 units;
        // refused->character must hold both.
        const QString character = QString::fromUcs4(&c, 1);
        const auto refused = main.appendRow({"ok", "ok", "ok", character + " party", "ok", "ok", "ok"});
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->column, 3);
        EXPECT_EQ(refused->character, character);
    }
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(main.values(k).size(), 1) << "column " << k;
}

// 40000 is above 32767, the largest signed 16-bit value; the appended row makes 40001 in the book
// and in the file written back.
TEST_F(BookTest, HoldsMoreRowsThanTheOldSixteenBitLimit)
{
    QStringList many;
    for (int i = 0; i < 40000; ++i)
        many << QString::number(i);
    for (const BookColumn &c : MainBookColumns())
        write(c.fileName, EncodeColumn(many));
    main.load();
    main.appendRow({"x", "x", "x", "x", "x", "x", "x"});
    EXPECT_EQ(main.values(6).size(), 40001);
    ASSERT_FALSE(main.save().has_value());
    EXPECT_EQ(DecodeColumn(read("net7.data")).size(), 40001);
}

// A load runs apart from the lists and can be stopped: the lists change only
// when the whole book was read, and a stop leaves them as they were.
TEST_F(BookTest, ALoadStoppedHalfWayLeavesTheListsAsTheyWere)
{
    // The book shows r1 to r7 before any read; file k holds 5000 * (k + 1) lines of "new", and
    // bytes is the sum of their sizes.
    main.appendRow({"r1", "r2", "r3", "r4", "r5", "r6", "r7"});
    qint64 bytes = 0;
    for (int k = 0; k < 7; ++k) {
        const QByteArray column = QByteArray("\"new\"\r\n").repeated(5000 * (k + 1));
        write(MainBookColumns()[static_cast<size_t>(k)].fileName, column);
        bytes += column.size();
    }

    // Each file is counted (one step each here), then read (a step every
    // 4096 values): stopped while counting, at the first read step, and late.
    for (const int stopAfter : {1, 7, 8, 30}) {
        int steps = 0;
        BookProgress progress([&](BookProgress &p) {
            if (++steps == stopAfter)
                p.requestStop();
        });
        // read() builds a LoadedBook and leaves the lists alone; show() applies it, and a stopped
        // one leaves each list as it was.
        LoadedBook loaded = main.read(true, &progress);
        EXPECT_TRUE(loaded.stopped) << stopAfter;
        // The total is twice the byte count, because counting and reading each go over every byte.
        EXPECT_EQ(progress.total(), 2 * bytes);
        EXPECT_LT(progress.done(), 2 * bytes) << "stopped before the end";
        if (stopAfter <= 7) {
            EXPECT_LE(progress.done(), bytes) << "stopped while counting: nothing was read";
        }
        main.show(std::move(loaded));
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(main.values(k), QStringList{QStringLiteral("r%1").arg(k + 1)}) << stopAfter << " " << k;
    }

    // An unstopped read: every step must keep done within total, and the recorded values must only
    // grow.
    std::vector<qint64> done;
    BookProgress whole([&](BookProgress &p) {
        EXPECT_LE(p.done(), p.total());
        done.push_back(p.done());
    });
    LoadedBook loaded = main.read(true, &whole);
    EXPECT_EQ(main.values(6), QStringList{"r7"}) << "reading alone changes no list";
    main.show(std::move(loaded));
    EXPECT_EQ(whole.done(), 2 * bytes);
    EXPECT_EQ(whole.total(), 2 * bytes);
    ASSERT_GT(done.size(), 7u);
    EXPECT_GT(done[0], 0) << "the counting moves the bar";
    // After the seventh step all files are counted, so done equals bytes, half of total.
    EXPECT_EQ(done[6], bytes) << "counting every file is half the work";
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(main.values(k).size(), 5000 * (k + 1)) << k;
}

// A save stopped before its commit record is written leaves every file as it
// was and nothing staged; asked to stop after it, it finishes.
TEST_F(BookTest, ASaveStopsOnlyBeforeItsCommitPoint)
{
    for (int k = 0; k < 7; ++k)
        write(MainBookColumns()[static_cast<size_t>(k)].fileName, "\"old\"\r\n");
    main.load();
    main.appendRow({"v1", "v2", "v3", "v4", "v5", "v6", "v7"});
    ASSERT_FALSE(main.save().has_value()) << "a first version, kept in the history";
    main.appendRow({"n1", "n2", "n3", "n4", "n5", "n6", "n7"});
    const auto before = SnapshotDir(dir.path());
    // Snapshot of the history folder, where the first save left a version; a stopped save must not
    // add to it.
    const auto history = SnapshotDir(dir.filePath(".orinote/versions"));

    struct Case {
        const char *when;
        // The callback counts one step per column written, so 1 stops after the first and 7 after
        // the last, before the record.
        int stopAfterColumn;  // 1 to 7; 0: at the commit point
        bool saved;
    };
    const Case cases[] = {
        {"after the first column", 1, false},
        {"after the last column, before the record", 7, false},
        {"once the record is on disk", 0, true},
    };
    // The cases share one before snapshot, so both stopping cases must come ahead of the one that
    // saves, or they would compare against a changed directory.
    for (const Case &c : cases) {
        int columns = 0;
        BookProgress progress([&](BookProgress &p) {
            if (++columns == c.stopAfterColumn)
                p.requestStop();
        });
        Book book(MainBookColumns(), QDir(dir.path()));
        // The hook asks to stop only when the save reaches PublishVersion, which comes after the
        // record, so this case must still finish and commit.
        book.setStepHook([&](SaveStep step, const QString &) {
            if (c.stopAfterColumn == 0 && step == SaveStep::PublishVersion)
                progress.requestStop();
            return 0;
        });
        // main's values are passed in, so each case's fresh Book saves the same rows without
        // loading them.
        const auto error = book.save(main.valuesToSave(), &progress);
        EXPECT_EQ(progress.committed(), c.saved) << c.when;
        EXPECT_FALSE(book.files().hasUnfinishedSave()) << c.when;
        if (c.saved) {
            EXPECT_FALSE(error.has_value()) << c.when;
            // On success net7.data holds the first save's "old" and "v7" plus the new "n7".
            EXPECT_EQ(DecodeColumn(read("net7.data")), QStringList({"old", "v7", "n7"})) << c.when;
            EXPECT_EQ(progress.done(), progress.total()) << "the estimate ends corrected";
        } else {
            ASSERT_TRUE(error.has_value()) << c.when;
            EXPECT_EQ(error->code, ECANCELED) << c.when;
            EXPECT_FALSE(error->committed) << c.when;
            EXPECT_EQ(SnapshotDir(dir.path()), before) << c.when;
            EXPECT_EQ(SnapshotDir(dir.filePath(".orinote/versions")), history) << c.when;
        }
    }
}

// A stop asked for while a long column is being written takes effect there,
// not once the whole column is out: nothing changes and nothing is left.
TEST_F(BookTest, ASaveStopsInsideALongColumn)
{
    for (int k = 0; k < 7; ++k)
        write(MainBookColumns()[static_cast<size_t>(k)].fileName, "\"old\"\r\n");
    main.load();
    // 6 << 20 is 6291456 characters in the first value alone.
    main.appendRow({QString(6 << 20, u'x'), "v2", "v3", "v4", "v5", "v6", "v7"});
    const auto before = SnapshotDir(dir.path());
    // Asks to stop at the very first progress step, which must come while that long first column
    // is still being written.
    BookProgress progress([](BookProgress &p) { p.requestStop(); });
    Book book(MainBookColumns(), QDir(dir.path()));
    const auto error = book.save(main.valuesToSave(), &progress);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, ECANCELED);
    EXPECT_FALSE(error->committed);
    // done below 6291456 shows the stop came before the first column was out.
    EXPECT_LT(progress.done(), 6 << 20) << "stopped inside the first column";
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    EXPECT_FALSE(book.files().hasUnfinishedSave());
}

// An erase reads every column file for the version it keeps: progress
// counts those bytes, and a stop before the commit record changes nothing.
TEST_F(BookTest, AnEraseCountsWhatItReadsAndStopsOnlyBeforeItsCommitPoint)
{
    // Files of two pieces read each, so that a stop can come inside one.
    constexpr int kPieces = 14;
    // Each file is 40000 lines of 7 bytes, 280000 bytes before the save below; with two pieces per
    // file, 14 pieces cover all seven.
    for (int k = 0; k < 7; ++k)
        write(MainBookColumns()[static_cast<size_t>(k)].fileName, QByteArray("\"old\"\r\n").repeated(40000));
    main.load();
    main.appendRow({"v1", "v2", "v3", "v4", "v5", "v6", "v7"});
    ASSERT_FALSE(main.save().has_value()) << "a first version, kept in the history";
    // Measured after the save, so bytes is what the erase will read, the new row included.
    qint64 bytes = 0;
    for (const BookColumn &column : MainBookColumns())
        bytes += read(column.fileName).size();
    const auto before = test::SnapshotTree(dir.path());

    const struct {
        const char *when;
        // A progress step number, 0 when the stop comes from the step hook instead.
        int stopAtStep;                 // the progress step that asks to stop, or
        std::optional<SaveStep> stopAt;  // the step on disk that does
        bool erased;
    } cases[] = {
        {"inside the first file", 1, std::nullopt, false},
        {"at the end of the last file", kPieces, std::nullopt, false},
        {"with the version staged, before the record", 0, SaveStep::SyncVersions, false},
        {"once the record is on disk", 0, SaveStep::RemoveColumn, true},
    };
    // Each case starts from the same before tree, so the case that erases must stay last.
    for (const auto &c : cases) {
        int steps = 0;
        BookProgress progress([&](BookProgress &p) {
            EXPECT_LE(p.done(), p.total()) << c.when;
            if (++steps == c.stopAtStep)
                p.requestStop();
        });
        Book book(MainBookColumns(), QDir(dir.path()));
        // For the two cases with no stopAt an empty optional never equals a step, so only their
        // progress count asks to stop.
        book.setStepHook([&](SaveStep step, const QString &) {
            if (step == c.stopAt)
                progress.requestStop();
            return 0;
        });
        const auto error = book.erase(&progress);
        // The total is the bytes of all seven files whether or not the erase finishes.
        EXPECT_EQ(progress.total(), bytes) << c.when;
        EXPECT_EQ(progress.committed(), c.erased) << c.when;
        EXPECT_FALSE(book.files().hasUnfinishedSave()) << c.when;
        if (c.erased) {
            EXPECT_FALSE(error.has_value()) << c.when;
            EXPECT_EQ(progress.done(), bytes) << c.when;
            EXPECT_FALSE(QFile::exists(path("net.data"))) << c.when;
        } else {
            ASSERT_TRUE(error.has_value()) << c.when;
            EXPECT_EQ(error->code, ECANCELED) << c.when;
            EXPECT_EQ(test::SnapshotTree(dir.path()), before) << c.when;
            // A stopped erase reads nothing after the stop: steps ends at the stop step, or at all
            // 14 pieces when the stop came from a step on disk.
            EXPECT_EQ(steps, c.stopAtStep > 0 ? c.stopAtStep : kPieces) << c.when << ": nothing read past the stop";
        }
    }
}

// For the main book each line is a label, a colon and the value, ending in CRLF; the last three
// labels lack the number their headings carry.
TEST(ConvertedText, PutsEachLabelAndTextOnItsOwnLine)
{
    struct Case {
        QStringList texts;
        QString expected;
    };
    const Case cases[] = {
        {{"", "", "", "", "", "", ""},
         QStringLiteral("名前:\r\nE-mail:\r\nE-mail(2:\r\nURL:\r\nその他:\r\nその他:\r\nその他:\r\n")},
        {{QStringLiteral("山田"), "", "", "", "", "", " z "},
         QStringLiteral("名前:山田\r\nE-mail:\r\nE-mail(2:\r\nURL:\r\nその他:\r\nその他:\r\nその他: z \r\n")},
        // Values as read from odd files: shown as the lists show them.
        {{DecodeColumn("\"\x80" "a\x87\x90\"\r\n").front(), DecodeColumn("b").front(), "", "", "", "", ""},
         QStringLiteral("名前:〓a≒\r\nE-mail:b\r\nE-mail(2:\r\nURL:\r\nその他:\r\nその他:\r\nその他:\r\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertedText(MainBookColumns(), c.texts), c.expected);

    // QStringList(12) gives twelve empty strings; the second-stage text has no labels, so "t" in
    // the third place gives two empty lines, "t", then nine more: twelve lines in all.
    QStringList twelve(12);
    twelve[2] = "t";
    EXPECT_EQ(ConvertedText(SecondStageColumns(), twelve),
              QStringLiteral("\r\n\r\nt\r\n") + QStringLiteral("\r\n").repeated(9));
}

}  // namespace
}  // namespace orinote
