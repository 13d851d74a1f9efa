/*
 * Checks the command line against each kind of leftover at the `.orinote/lock` path that
 * `test::LeftLocks()` lists, and against a live holder of the folder. Every run goes through
 * `RunCliInChild`, which packs the exit code and stderr of one `test::RunCli` call into the bytes
 * a child hands back, then unpacks them again. The parameterised test makes the leftover for every
 * command in turn and compares what the run printed with the names `test::SetAsideNames` finds in
 * the folder. The second test needs its calls in this order: an import refused while the holder
 * lives, then `kill`, then an import that succeeds.
 */
#include "childprocess.h"
#include "clirun.h"
#include "filebytes.h"
#include "leftlocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::LeftLock;
using test::LiveHolder;
using test::RunInChild;

// One command to try: `name` labels the trace, and an argument `IN` stands for the input file's
// path until `RunCliInChild` swaps it in.
struct Command {
    const char *name;
    QStringList arguments;  // after --dir
};

const std::vector<Command> &Commands()
{
    // Built once on the first call and shared by every test; import is the only command here that
    // reads the input file.
    static const std::vector<Command> commands{
        {"check", {"check"}},
        {"export", {"export"}},
        {"import", {"import", "IN"}},
        {"restore", {"restore"}},
    };
    return commands;
}

// One run of orinote-book in a forked copy of this process, so that a run
// that hangs fails: the exit code on the first line, then what went to stderr.
std::optional<test::CliRun> RunCliInChild(const QString &folder, QStringList arguments, const QString &input)
{
    // `replaceInStrings` swaps `IN` wherever it occurs inside each argument, not only where it is
    // a whole argument; no other argument in `Commands()` contains it.
    arguments.replaceInStrings(QStringLiteral("IN"), input);
    const auto got = RunInChild([&] {
        const test::CliRun run = test::RunCli(QStringList{"--dir", folder} + arguments);
        // The child sends back the exit code in decimal, a newline, then stderr as UTF-8; for
        // example, a refused run gives `1`, a newline, then the message.
        return QByteArray::number(run.code) + '\n' + run.err.toUtf8();
    });
    // `nullopt` means the child handed nothing back, which the tests report as a hang or a crash.
    if (!got)
        return std::nullopt;
    test::CliRun run;
    // Only the first newline splits the code from stderr, because the message can hold newlines of
    // its own; the child always writes that first one.
    const qsizetype end = got->indexOf('\n');
    run.code = got->left(end).toInt();
    run.err = QString::fromUtf8(got->mid(end + 1));
    return run;
}

class LeftLockCli : public testing::TestWithParam<LeftLock> {};

TEST_P(LeftLockCli, EveryCommandRunsAndTellsWhatWasSetAside)
{
    const LeftLock &left = GetParam();
    for (const Command &command : Commands()) {
        SCOPED_TRACE(command.name);
        QTemporaryDir book;
        QTemporaryDir scratch;
        test::WriteBytes(scratch.filePath("in.csv"), "a,b\r\n");
        ASSERT_TRUE(QDir(book.path()).mkdir(".orinote"));
        // `make` fills `keep`, and `keep` lives until the end of this iteration, after the run has
        // finished.
        std::shared_ptr<void> keep;
        // `GTEST_SKIP` ends the whole test here, so commands later in the list are not tried
        // either.
        if (!left.make(book.filePath(".orinote/lock"), scratch.path(), keep))
            GTEST_SKIP() << "cannot be made here";

        const auto run = RunCliInChild(book.path(), command.arguments, scratch.filePath("in.csv"));

        ASSERT_TRUE(run) << "orinote-book hung or crashed";
        // A leftover must never be taken for a live holder: the in-use message that the second
        // test looks for must not appear.
        EXPECT_FALSE(run->err.contains(QStringLiteral("使っています"))) << run->err.toStdString();
        const QStringList aside = test::SetAsideNames(book.filePath(".orinote"));
        // With `setAside` Missing, nothing may be moved aside or named with `lock.moved-`.
        // Otherwise exactly one entry is set aside, and stderr names both the old lock path and
        // that entry.
        if (left.setAside == sys::EntryType::Missing) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_FALSE(run->err.contains(QStringLiteral("lock.moved-"))) << run->err.toStdString();
        } else {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(run->err.contains(QStringLiteral("注意: 「%1」はオリノートが作ったものではなく")
                                              .arg(book.filePath(".orinote/lock"))))
                << run->err.toStdString();
            EXPECT_TRUE(run->err.contains(aside[0])) << run->err.toStdString();
        }
    }
}

// Each kind from `test::LeftLocks()` becomes one test, named by its `name` field, so that field
// must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(BookCli, LeftLockCli, testing::ValuesIn(test::LeftLocks()),
                         [](const testing::TestParamInfo<LeftLock> &info) { return info.param.name; });

TEST(FolderLockCli, ALiveProgramKeepsImportOutUntilItIsKilled)
{
    QTemporaryDir book;
    QTemporaryDir scratch;
    test::WriteBytes(scratch.filePath("in.csv"), "a,b\r\n");
    // `window` holds the folder until `kill()`; `ready()` confirms the hold before any run starts.
    LiveHolder window(book.path());
    ASSERT_TRUE(window.ready());

    const auto refused = RunCliInChild(book.path(), {"import", "IN"}, scratch.filePath("in.csv"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 1);
    EXPECT_TRUE(refused->err.contains(QStringLiteral("使っています"))) << refused->err.toStdString();
    // The import is refused before it writes anything, so no column file appears.
    EXPECT_FALSE(QFile::exists(book.filePath("net.data")));

    // After `kill` the same import must succeed with no step in between to clear the lock.
    window.kill();
    const auto imported = RunCliInChild(book.path(), {"import", "IN"}, scratch.filePath("in.csv"));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->code, 0) << imported->err.toStdString();
    // The first column's value `a` is stored quoted and ended with CR LF.
    EXPECT_EQ(test::ReadBytes(book.filePath("net.data")), "\"a\"\r\n");
}

}  // namespace
}  // namespace orinote
