/*
 * Drives the orinote-book command line in this process against a main book saved into a temporary
 * folder. FolderTest's save writes that book, columnFiles captures every main-book column file by
 * name, and check and restore run the command on the folder. A test saves one or more times,
 * damages or alters files, runs a command, and then compares the exit code, the output texts and
 * snapshots of the files. The exit codes checked are 0 for success, 1 for a problem found or a
 * failed command, and 2 for wrongly given arguments.
 */
#include "book.h"
#include "bookfiles.h"
#include "booktables.h"
#include "clirun.h"
#include "filebytes.h"
#include "folderlock.h"
#include "sysfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace orinote {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::SnapshotDir;
using test::WriteBytes;

class FolderTest : public testing::Test {
protected:
    QString file(const QString &name) const { return dir.filePath(name); }

    // Each call builds a fresh Book without loading, so the saved book holds exactly the given
    // names. The restore tests show that the files of the previous save become an earlier version.
    // A failing ASSERT here returns only from this helper, and the calling test goes on.
    void save(const QStringList &names) const
    {
        Book book(MainBookColumns(), QDir(dir.path()));
        for (const QString &name : names)
            ASSERT_FALSE(book.appendRow({name, name + "@x", "", "", "", "", ""}).has_value());
        ASSERT_FALSE(book.save().has_value());
    }

    std::map<QString, QByteArray> columnFiles() const
    {
        // Comparing two of these maps compares every column file's bytes in one expectation.
        std::map<QString, QByteArray> files;
        for (const BookColumn &column : MainBookColumns())
            files[column.fileName] = ReadBytes(file(column.fileName));
        return files;
    }

    test::CliRun check() const { return RunCli({"--dir", dir.path(), "check"}); }
    test::CliRun restore() const { return RunCli({"--dir", dir.path(), "restore"}); }

    QTemporaryDir dir;
};

TEST_F(FolderTest, CheckFindsWhatIsWrongAndOnlyThat)
{
    struct Case {
        const char *name;
        std::function<void(const QDir &)> damage;
        int code;
        QStringList says;
    };
    // Each case gives the damage, the expected exit code, and texts the output must contain. For
    // example, "misaligned" leaves net3.data with 2 lines while the other columns keep 3, so check
    // exits with 1.
    const Case cases[] = {
        {"whole", [](const QDir &) {}, 0,
         {"net.data  3 行", "net7.data  3 行", "どの列も 3 行でそろっています", "問題はありません",
          "SecondStage: ファイルはありません"}},
        {"misaligned",
         [](const QDir &d) { WriteBytes(d.filePath("net3.data"), "\"\"\r\n\"\"\r\n"); }, 1,
         {"net3.data  2 行", "列の行数がそろっていません", "問題があります"}},
        {"an invalid byte",
         [](const QDir &d) { WriteBytes(d.filePath("net2.data"), "\"a\"\r\n\"b\"\r\n\"c\x81\x20\"\r\n"); }, 1,
         {"net2.data の 3 行目", "読めないバイト", "c〓 "}},
        {"odd lines and a pair that is another's character",
         [](const QDir &d) { WriteBytes(d.filePath("net2.data"), "a\n\"\x87\x90\r\"c\""); }, 0,
         {"net2.data  3 行", "問題はありません"}},
        {"a missing column", [](const QDir &d) { QFile::remove(d.filePath("net4.data")); }, 1,
         {"net4.data  ありません", "「net4.data」がありません"}},
        {"erased", [](const QDir &d) { Book(MainBookColumns(), d).erase(); }, 0,
         {"消去された状態", "以前の版が 1 個あります"}},
        {"a damaged version",
         [](const QDir &d) {
             Book book(MainBookColumns(), d);
             book.load();
             book.appendRow({"d", "d@x", "", "", "", "", ""});
             book.save();
             // Shortening a file inside version 000001 makes that version disagree with its
             // record. check must report that the version cannot be restored, while still counting
             // the current book's 4 rows.
             QFile(d.filePath(".orinote/versions/net.data/000001/net3.data")).resize(2);
         },
         1, {"以前の版 000001 は、ファイルが記録と合わないので戻せません", "net.data  4 行"}},
        {"an unfinished save",
         [](const QDir &d) {
             // A partial new-version file beside net2.data's destination must be reported as an
             // unfinished save.
             WriteBytes(NewVersionPath(ColumnDestination(d.filePath("net2.data"))), "\"half");
         },
         1, {"やりかけの保存"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied folder and the same three rows, so damage from one case
        // never carries into the next.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        save({"a", "b", "c"});
        c.damage(QDir(dir.path()));
        const auto before = SnapshotDir(dir.path());

        const test::CliRun run = check();

        EXPECT_EQ(run.code, c.code) << run.outText().toStdString();
        for (const QString &part : c.says)
            EXPECT_TRUE(run.outText().contains(part)) << part.toStdString() << " in\n" << run.outText().toStdString();
        // The snapshot comparison holds for every case, including erased and unfinished saves, so
        // check only reads.
        EXPECT_EQ(SnapshotDir(dir.path()), before) << "check writes nothing";
    }
}

// A book too large for the memory there is: export and import read nothing
// and fail saying which file and how large; check, which holds no file's
// text, still counts every line and says so as a problem.
TEST_F(FolderTest, EachCommandSaysWhenTheBookIsTooLargeToLoad)
{
    save({"a", "b"});
    // Grows net4.data to 64 MiB (64 << 20 bytes), which is more than the 16 MiB of available
    // memory set below; the expected message reports it as 64.0 MB.
    ASSERT_TRUE(QFile(file("net4.data")).resize(qint64(64) << 20));
    const QString csv = dir.filePath("in.csv");
    WriteBytes(csv, "x,y,,,,,\r\n");
    const auto before = columnFiles();
    const QString problem = QStringLiteral("「net4.data」（64.0 MB）は大きすぎて読み込めません。");
    struct Case {
        const char *name;
        QStringList arguments;
        bool toStandardError;
    };
    const Case cases[] = {
        {"check", {"check"}, false},
        {"export", {"export", "-o", dir.filePath("out.csv")}, true},
        {"import", {"import", csv}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is lifted right after each run. The final check runs after -1 is set and must
        // succeed, which shows that -1 ends the override.
        sys::SetAvailableMemoryForTests(qint64(16) << 20);
        const test::CliRun run = RunCli(QStringList{"--dir", dir.path()} + c.arguments);
        sys::SetAvailableMemoryForTests(-1);
        EXPECT_EQ(run.code, 1);
        // check reports the problem on standard output as part of its report, while export and
        // import report it on standard error.
        EXPECT_TRUE((c.toStandardError ? run.err : run.outText()).contains(problem))
            << run.outText().toStdString() << run.err.toStdString();
        // A failed export must not create its output file, and a failed import must leave every
        // column file as it was.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.csv")));
        EXPECT_EQ(columnFiles(), before);
    }
    EXPECT_TRUE(RunCli({"--dir", dir.path(), "check"}).outText().contains(QStringLiteral("net.data  2 行")))
        << "with memory enough there is no such problem";
}

TEST_F(FolderTest, CheckOfAnEmptyFolderIsContent)
{
    const test::CliRun run = check();
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.outText().contains(QStringLiteral("メイン: ファイルはありません")));
    // check must not create anything in an empty folder, not even its hidden folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FolderTest, RestoreBringsThePreviousVersionBackAndASecondUndoesIt)
{
    save({"v1"});
    const auto first = columnFiles();
    save({"v2", "v2b"});
    const auto second = columnFiles();

    // After saves of {"v1"} and then {"v2","v2b"}, restore brings back version 000001 with its 1
    // row. The exit code is 0 even though SecondStage has no version to restore, which is reported
    // on standard error.
    const test::CliRun restored = restore();
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.outText().contains(QStringLiteral("メイン: 以前の版に戻しました:\n  000001  ")))
        << restored.outText().toStdString();
    EXPECT_TRUE(restored.outText().contains(QStringLiteral("1 行"))) << restored.outText().toStdString();
    EXPECT_TRUE(restored.err.contains(QStringLiteral("SecondStage: 戻せる以前の版はありません")));
    EXPECT_EQ(columnFiles(), first);

    // The replaced two-row book became a version of its own, so a second restore returns to it.
    ASSERT_EQ(restore().code, 0);
    EXPECT_EQ(columnFiles(), second);
}

// A damaged folder: check finds the damage, restore brings back the last
// version that was saved whole, and check is content again.
TEST_F(FolderTest, CheckAndRestoreMendADamagedFolder)
{
    save({"a", "b"});
    const auto whole = columnFiles();
    save({"a", "b", "c"});
    // net3.data gets an unreadable byte and net6.data is removed, so check must exit with 1. The
    // restore below must bring back the two-row save.
    WriteBytes(file("net3.data"), "\"\x81\"\r\n");
    QFile::remove(file("net6.data"));
    EXPECT_EQ(check().code, 1);

    const test::CliRun run = RunCli({"--dir", dir.path(), "restore", "--book", "main"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(columnFiles(), whole);
    EXPECT_EQ(check().code, 0);
}

// After an Erase, restore gives back the book that was erased, whole.
TEST_F(FolderTest, RestoreUndoesAnErase)
{
    save({"v1"});
    save({"v1", "v2"});
    const auto erased = columnFiles();
    // erase, like save and appendRow, returns an empty optional when it succeeds.
    ASSERT_FALSE(Book(MainBookColumns(), QDir(dir.path())).erase().has_value());

    const test::CliRun run = RunCli({"--dir", dir.path(), "restore", "--book", "main"});

    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(columnFiles(), erased);
    EXPECT_EQ(check().code, 0);
}

// A save after a load that stopped at a missing file keeps the whole book
// as it was, the missing file included: restore gives exactly that back.
TEST_F(FolderTest, RestoreBringsBackTheBookAsItWasAroundAMissingFile)
{
    save({"v1"});
    save({"v1", "v2"});
    QFile::remove(file("net2.data"));
    auto before = columnFiles();
    Book book(MainBookColumns(), QDir(dir.path()));
    // A columnsRead of 1 shows that the load stopped at the missing net2.data after reading only
    // the first column. The save that follows must still keep the earlier book whole.
    ASSERT_EQ(book.load().columnsRead, 1);
    ASSERT_FALSE(book.appendRow({"v3", "v3@x", "", "", "", "", ""}).has_value());
    ASSERT_FALSE(book.save().has_value());

    const test::CliRun run = RunCli({"--dir", dir.path(), "restore", "--book", "main"});

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("ないファイル: net2.data"))) << run.outText().toStdString();
    // Restore must bring back `before` exactly, so net2.data is still absent, and the output names
    // it as a missing file.
    EXPECT_EQ(columnFiles(), before);
}

TEST_F(FolderTest, VersionsListsEachBookAndRestoreTakesANumber)
{
    save({"v1"});
    save({"v1", "v2"});
    // Three saves leave two earlier versions of the main book, listed oldest first as 000001 and
    // 000002.
    save({"v1", "v2", "v3"});

    const test::CliRun listed = RunCli({"--dir", dir.path(), "versions"});
    EXPECT_EQ(listed.code, 0);
    EXPECT_TRUE(listed.outText().contains(QStringLiteral("メイン: 以前の版 2 個 (古い順)"))) << listed.outText().toStdString();
    EXPECT_TRUE(listed.outText().contains(QStringLiteral("  000001  "))) << listed.outText().toStdString();
    EXPECT_TRUE(listed.outText().contains(QStringLiteral("の保存で置き換え  1 行")));
    EXPECT_TRUE(listed.outText().contains(QStringLiteral("SecondStage: 保存してある以前の版はありません。")));

    // Version 1 is the first save, so after the restore column 0 holds only "v1".
    const test::CliRun run = RunCli({"--dir", dir.path(), "restore", "1", "--book", "main"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    Book book(MainBookColumns(), QDir(dir.path()));
    book.load();
    EXPECT_EQ(book.values(0), QStringList({"v1"}));

    struct Usage {
        QStringList arguments;
        const char *says;
    };
    // All of these must exit with 2. A numbered restore needs --book, and "x1" and "0" are not
    // accepted as version numbers.
    const Usage usages[] = {
        {{"restore", "1"}, "--book main か --book second も指定してください"},
        {{"restore", "x1", "--book", "main"}, "版の番号が正しくありません: x1"},
        {{"restore", "0", "--book", "main"}, "版の番号が正しくありません: 0"},
    };
    for (const Usage &u : usages) {
        const test::CliRun wrong = RunCli(QStringList{"--dir", dir.path()} + u.arguments);
        EXPECT_EQ(wrong.code, 2);
        EXPECT_TRUE(wrong.err.contains(QString::fromUtf8(u.says))) << wrong.err.toStdString();
    }
    // 99 is accepted as a number but no such version exists, so the exit code is 1 and the message
    // shows it as 000099.
    const test::CliRun absent = RunCli({"--dir", dir.path(), "restore", "99", "--book", "main"});
    EXPECT_EQ(absent.code, 1);
    EXPECT_TRUE(absent.err.contains(QStringLiteral("000099"))) << absent.err.toStdString();
}

TEST_F(FolderTest, RestoreWithNothingToBringBackFails)
{
    save({"only"});
    const auto before = columnFiles();
    // Only the main book was ever saved, so the second book has nothing to restore; the command
    // must fail and leave the main files untouched.
    const test::CliRun run = RunCli({"--dir", dir.path(), "restore", "--book", "second"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("SecondStage: 戻せる以前の版はありません")));
    EXPECT_EQ(columnFiles(), before);
}

TEST_F(FolderTest, RestoreRefusesWhileAnotherProgramHoldsTheFolder)
{
    save({"v1"});
    save({"v2"});
    // The FolderLock held by this test stands for another program using the folder. restore must
    // refuse and leave both the folder and the hidden versions folder unchanged.
    const FolderLock window{QDir(dir.path())};
    const auto before = SnapshotDir(dir.path());
    const auto hiddenBefore = SnapshotDir(file(HiddenFolderName() + "/versions/net.data"));

    const test::CliRun run = restore();

    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("使っています"))) << run.err.toStdString();
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    EXPECT_EQ(SnapshotDir(file(HiddenFolderName() + "/versions/net.data")), hiddenBefore);
}

}  // namespace
}  // namespace orinote
