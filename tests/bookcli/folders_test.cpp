/*
 * Drives the orinote-book command line against folders in awkward states: missing or not a folder,
 * damaged or half-saved books, and names that are not UTF-8. Most tests call `test::RunCli`, while
 * `RunProgram` spawns the built program with argv as raw bytes and a fixed environment, so paths
 * reach it exactly as a shell would pass them. `FoldersTest` owns a temporary root, builds a
 * one-row book with `makeBook`, and can leave a save stopped at a chosen step with
 * `interruptedSave`. Each export case first calls `makeBook`, then damages the book, and the
 * folder is removed after the case so the next one starts fresh.
 */
#include "book.h"
#include "bookfiles.h"
#include "booktables.h"
#include "clirun.h"
#include "filebytes.h"
#include "leftlocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::SnapshotDir;
using test::WriteBytes;

// Seven values, one per main-book column, each marked with `name` so that rows can be told apart;
// `Row("old")` gives old, old@m1, old@m2, old.url, old1, old2, old3.
QStringList Row(const QString &name)
{
    return {name, name + "@m1", name + "@m2", name + ".url", name + "1", name + "2", name + "3"};
}

// `code` stays -1 when the spawn fails or the child does not exit normally, for instance when a
// signal kills it.
struct Ended {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The real program, given its words as bytes, as a shell passes them.
Ended RunProgram(const std::vector<QByteArray> &arguments, const QString &scratch)
{
    // `argv[0]` is the program path and the list ends in `nullptr`. `argv` points into the buffers
    // of `words`, so `words` must stay alive and unchanged until the spawn.
    std::vector<QByteArray> words{QByteArray(ORINOTE_BOOK_PROGRAM)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(scratch + "/out"), errPath = QFile::encodeName(scratch + "/err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout and stderr go to files in `scratch`, truncated on every call, so several runs can
    // share one scratch folder and each reads only its own output.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Nothing is inherited: a fixed UTF-8 locale and a fixed `PATH` make the program see the same
    // environment on every run.
    QByteArrayList environment{"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
    std::vector<char *> envp;
    for (QByteArray &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Ended ended;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // `waitpid` blocks until the child ends; only a normal exit sets `code`, so a crash leaves
        // -1.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            ended.code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ended.out = ReadBytes(scratch + "/out");
    ended.err = ReadBytes(scratch + "/err");
    return ended;
}

class FoldersTest : public testing::Test {
protected:
    QString bookDir() const { return root.filePath("book"); }
    QString file(const QString &name) const { return QDir(bookDir()).filePath(name); }

    // Makes the book folder and saves one row, `Row("old")`. An `ASSERT` here returns only from
    // this helper, so the calling test goes on after a failure.
    void makeBook() const
    {
        ASSERT_TRUE(QDir(root.path()).mkdir("book"));
        Book book(MainBookColumns(), QDir(bookDir()));
        ASSERT_FALSE(book.appendRow(Row("old")).has_value());
        ASSERT_FALSE(book.save().has_value());
    }

    // A save of one more row that stops at step, as a crash there would,
    // nothing of it undone.
    void interruptedSave(SaveStep stopAt) const
    {
        // A second `Book` on the same folder loads the saved row so that the new row is appended
        // after it.
        Book book(MainBookColumns(), QDir(bookDir()));
        book.load();
        ASSERT_FALSE(book.appendRow(Row("new")).has_value());
        bool stopped = false;
        // The hook is consulted at every save step. From the first `stopAt` step on, `stopped`
        // stays true and each step returns `EIO`, so nothing after that point happens and nothing
        // before it is undone.
        book.setStepHook([&stopped, stopAt](SaveStep step, const QString &) {
            stopped = stopped || step == stopAt;
            return stopped ? EIO : 0;
        });
        // `save()` returning a value means it failed, which the `EIO` ensures; the files must then
        // show a save left unfinished.
        ASSERT_TRUE(book.save().has_value());
        ASSERT_TRUE(book.files().hasUnfinishedSave());
    }

    // Everything the tests make lives under `root` and goes away with it.
    QTemporaryDir root;
};

TEST_F(FoldersTest, AFolderThatIsNotThereOrNotAFolderIsAnErrorForEveryCommand)
{
    WriteBytes(root.filePath("in.csv"), "a\r\n");
    WriteBytes(root.filePath("plain"), "net.data\r\n");
    // Each pair is a folder and the words the message must put right after that folder's quoted
    // path.
    const std::pair<QString, QString> folders[] = {
        {root.filePath("nowhere"), QStringLiteral("がありません")},
        {root.filePath("plain"), QStringLiteral("はフォルダーではありません")},
    };
    const QStringList commands[] = {
        {"export"}, {"export", "--format", "json"}, {"import", root.filePath("in.csv")}, {"check"}, {"versions"},
        {"restore"},
    };
    // A snapshot of the whole root: no command may create, change or remove anything, not even the
    // folder that is missing.
    const auto before = SnapshotDir(root.path());
    for (const auto &[folder, says] : folders) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE((folder + u' ' + command.join(u' ')).toStdString());
            const test::CliRun run = RunCli(QStringList{"--dir", folder} + command);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("「%1」%2").arg(folder, says))) << run.err.toStdString();
        }
    }
    EXPECT_EQ(SnapshotDir(root.path()), before);
}

TEST_F(FoldersTest, ExportReadsEveryColumnThereAndTheCommittedBook)
{
    // The leading CR LF means `endsWith` matches only after the heading line, so the expected tail
    // pins the whole body of the export.
    const QByteArray oldRow = "\r\nold,old@m1,old@m2,old.url,old1,old2,old3\r\n";
    const QByteArray newRow = "new,new@m1,new@m2,new.url,new1,new2,new3\r\n";
    struct Case {
        const char *name;
        std::function<void()> damage;
        bool heldElsewhere;
        QStringList more;  // after export
        int code;
        QByteArray outEnds;  // empty: nothing written
        QStringList says;
        bool changesFolder;
    };
    // `interruptedSave(Replace)` stops after the new row is committed, so export gives both rows.
    // `CreateRecord` stops before the commit, so export gives only `oldRow`.
    const Case cases[] = {
        {"a missing middle column", [this] { QFile::remove(file("net3.data")); }, false, {}, 1, {},
         {"「net3.data」がありません", "--partial"}, false},
        {"two missing columns, --partial",
         [this] {
             QFile::remove(file("net3.data"));
             QFile::remove(file("net6.data"));
         },
         false, {"--partial"}, 0, "\r\nold,old@m1,,old.url,old1,,old3\r\n",
         {"「net3.data」がないので、E-mail(2 の列は空です", "「net6.data」がないので、その他2 の列は空です"}, false},
        {"a missing middle column while another program holds the folder",
         [this] { QFile::remove(file("net5.data")); }, true, {}, 1, {}, {"「net5.data」がありません"}, false},
        {"an erased book", [this] { ASSERT_FALSE(Book(MainBookColumns(), QDir(bookDir())).erase().has_value()); },
         false, {"--encoding", "utf8"}, 0, "その他3\r\n", {"「net.data」がないので、メインのデータは空です"}, false},
        {"a committed save stopped, the folder free", [this] { interruptedSave(SaveStep::Replace); }, false, {}, 0,
         oldRow + newRow, {"やりかけの保存を片付けました"}, true},
        {"a committed save stopped, the folder held elsewhere",
         [this] { interruptedSave(SaveStep::Replace); }, true, {}, 0, oldRow + newRow, {"確定している内容"}, false},
        {"a committed save stopped halfway through, held elsewhere",
         [this] {
             // Two files renamed already, the rest still waiting beside theirs.
             int replaced = 0;
             // The new row is appended to a loaded copy of the one-row book, as `interruptedSave`
             // does, but stopped by a count instead of a step.
             Book book(MainBookColumns(), QDir(bookDir()));
             book.load();
             ASSERT_FALSE(book.appendRow(Row("new")).has_value());
             book.setStepHook([&replaced](SaveStep step, const QString &) {
                 // `&&` skips the increment for other steps, so `replaced` counts only Replace
                 // steps. The first two pass, and the third and every later one get `EIO`.
                 return step == SaveStep::Replace && ++replaced > 2 ? EIO : 0;
             });
             ASSERT_TRUE(book.save().has_value());
         },
         true, {}, 0, oldRow + newRow, {"確定している内容"}, false},
        {"a save stopped before its commit, held elsewhere", [this] { interruptedSave(SaveStep::CreateRecord); },
         true, {}, 0, oldRow, {"確定している内容"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh one-row book; the folder is removed at the end of the
        // loop.
        makeBook();
        c.damage();
        std::unique_ptr<test::LiveHolder> window;
        if (c.heldElsewhere) {
            // The holder is made after the damage, so the damage runs on a free folder, and it
            // stays alive through the export.
            window = std::make_unique<test::LiveHolder>(bookDir());
            ASSERT_TRUE(window->ready());
        }
        const auto before = SnapshotDir(bookDir());

        // Every case exports as cp932, so the ASCII `oldRow` and `newRow` bytes can be compared
        // directly.
        const test::CliRun run = RunCli(QStringList{"--dir", bookDir(), "export", "--encoding", "cp932"} + c.more);

        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        if (c.outEnds.isEmpty())
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        else
            EXPECT_TRUE(run.out.endsWith(c.outEnds)) << run.out.toStdString();
        for (const QString &says : c.says)
            EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
        // Only the free folder with a committed save left over may change, when export tidies that
        // save. With a holder, or with no save pending, export must leave every file as it found
        // it.
        EXPECT_EQ(SnapshotDir(bookDir()) != before, c.changesFolder);
        if (c.changesFolder) {
            Book book(MainBookColumns(), QDir(bookDir()));
            EXPECT_FALSE(book.files().hasUnfinishedSave());
            // `net7.data` is the last column's file; finding both old3 and new3 in it shows the
            // tidied save kept the committed row.
            EXPECT_EQ(ReadBytes(file("net7.data")), "\"old3\"\r\n\"new3\"\r\n");
        }
        // The holder is released before the folder is removed, so the next case's `makeBook` finds
        // no folder at all.
        window.reset();
        QDir(bookDir()).removeRecursively();
    }
}

// Unzipping a Windows archive leaves names in code page 932 bytes, which are
// not UTF-8: the folder and the file they name are used all the same.
TEST_F(FoldersTest, NamesInCodePage932BytesWork)
{
    const QByteArray root8 = QFile::encodeName(root.path());
    const QByteArray folder = root8 + "/\x83\x66\x81\x5B\x83\x5E";  // データ
    const QByteArray csv = root8 + "/\x88\xEA\x97\x97.csv";            // 一覧.csv
    // `mkdir` and `open` take the bytes as they are, so the names reach the disk without passing
    // through Qt's file-name encoding.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray row = "\x82\xA0,a@x\r\n";  // あ
    // `O_EXCL` makes the open fail if the file already exists.
    const int fd = ::open(csv.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, row.constData(), static_cast<size_t>(row.size())), row.size());
    ::close(fd);
    QTemporaryDir scratch;

    // Import, export and check run in order on the same folder, each given the raw bytes as
    // arguments.
    const Ended imported = RunProgram({"--dir", folder, "import", csv, "--encoding", "cp932"}, scratch.path());
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    const Ended exported = RunProgram({"--dir", folder, "export", "--encoding", "cp932"}, scratch.path());
    EXPECT_EQ(exported.code, 0) << exported.err.toStdString();
    // The imported row has two values, so the export pads it with five empty ones to fill the
    // seven columns.
    EXPECT_TRUE(exported.out.endsWith("\r\n\x82\xA0,a@x,,,,,\r\n")) << exported.out.toStdString();
    const Ended checked = RunProgram({"--dir", folder, "check"}, scratch.path());
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString();

    // A name whose bytes name nothing is still told as missing.
    const Ended missing = RunProgram({"--dir", root8 + "/\x83\x66", "export"}, scratch.path());
    // A missing folder still gives exit code 1 and no output on stdout.
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains(QStringLiteral("がありません"))) << missing.err.toStdString();

    // Names Qt could not remove by.
    ::unlink(csv.constData());
    ::rename(folder.constData(), (root8 + "/data").constData());
}

}  // namespace
}  // namespace orinote
