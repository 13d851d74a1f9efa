// The real program's standard output: whatever it is, a lost byte never
// passes for success.
#include "book.h"
#include "booktables.h"
#include "filebytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace orinote {
namespace {

struct Ended {
    int code = -1;    // the exit status, or -1 when a signal ended it
    int signal = 0;
    QString err;
};

enum class StandardOut { Descriptor, Closed };

// Runs orinote-book with fd (or nothing) as its standard output; SIGPIPE as
// the caller has it, or ignored.
Ended RunProgram(const QStringList &arguments, StandardOut kind, int fd, bool ignoreSigpipe = false)
{
    std::vector<QByteArray> words{QByteArray(ORINOTE_BOOK_PROGRAM)};
    for (const QString &a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (kind == StandardOut::Closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    // A child inherits an ignored SIGPIPE; a default one it gets anyway.
    struct sigaction previous {};
    struct sigaction wanted {};
    wanted.sa_handler = ignoreSigpipe ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGPIPE, &wanted, &previous);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::sigaction(SIGPIPE, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);

    Ended ended;
    QByteArray err;
    char piece[4096];
    for (ssize_t n; (n = ::read(errPipe[0], piece, sizeof piece)) > 0;)
        err.append(piece, n);
    ::close(errPipe[0]);
    ended.err = QString::fromUtf8(err);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return ended;
    if (WIFEXITED(status))
        ended.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        ended.signal = WTERMSIG(status);
    return ended;
}

class StandardOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir("book"));
        Book book(MainBookColumns(), QDir(bookDir()));
        ASSERT_FALSE(book.appendRow({"一行", "", "", "", "", "", ""}).has_value());
        ASSERT_FALSE(book.save().has_value());
    }
    QString bookDir() const { return dir.filePath("book"); }
    std::map<QString, QByteArray> bookFiles() const
    {
        auto files = test::SnapshotDir(bookDir());
        for (const auto &[name, bytes] : test::SnapshotDir(bookDir() + "/.orinote"))
            files[".orinote/" + name] = bytes;
        // Who holds the folder is written into the lock by every program
        // that takes it, for people only.
        files.erase(".orinote/lock");
        return files;
    }

    QTemporaryDir dir;
};

// Every command that prints, into a full disk (a node with /dev/full's
// numbers, made here) and into a closed descriptor: exit 1 and why, and the
// book's files as they were (a closed descriptor's number must not go to
// one of them).
TEST_F(StandardOutputTest, LostOutputIsReportedWithItsReason)
{
    const QString full = dir.filePath("full");
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod needs root";
    const int fullFd = ::open(QFile::encodeName(full).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fullFd, 0);

    const QStringList commands[] = {
        {"--dir", bookDir(), "export"},
        {"--dir", bookDir(), "export", "-o", "-", "--format", "json"},
        {"--dir", bookDir(), "check"},
        {"--help"},
    };
    const std::pair<StandardOut, QString> outs[] = {
        {StandardOut::Descriptor, QStringLiteral("標準出力に書き出せませんでした: ディスクの空きが足りません")},
        {StandardOut::Closed, QStringLiteral("標準出力に書き出せませんでした: 閉じられています")},
    };
    for (const QStringList &command : commands) {
        for (const auto &[kind, says] : outs) {
            SCOPED_TRACE(command.join(u' ').toStdString() + (kind == StandardOut::Closed ? " closed" : " full"));
            const auto before = bookFiles();
            const Ended ended = RunProgram(command, kind, fullFd);
            EXPECT_EQ(ended.code, 1);
            EXPECT_TRUE(ended.err.contains(says)) << ended.err.toStdString();
            EXPECT_EQ(bookFiles(), before);
        }
    }
    ::close(fullFd);
}

// Without standard output, a run that prints nothing there succeeds, and one
// that names the missing descriptor as its file fails (nothing is written into
// whatever holds its number meanwhile).
TEST_F(StandardOutputTest, ClosedStandardOutputFailsOnlyWhatNeedsIt)
{
    const QString out = dir.filePath("out.csv");
    const Ended toFile = RunProgram({"--dir", bookDir(), "export", "-o", out}, StandardOut::Closed, -1);
    EXPECT_EQ(toFile.code, 0) << toFile.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(test::ReadBytes(out)).contains(QStringLiteral("一行")));

    const auto before = bookFiles();
    const Ended through = RunProgram({"--dir", bookDir(), "export", "-o", "/proc/self/fd/1"}, StandardOut::Closed, -1);
    EXPECT_EQ(through.code, 1);
    EXPECT_TRUE(through.err.contains(QStringLiteral("標準出力に書き出せませんでした: 閉じられています"))) << through.err.toStdString();
    EXPECT_EQ(bookFiles(), before);
}

// -o naming standard output itself writes through it: a log opened for
// appending keeps what it had.
TEST_F(StandardOutputTest, OutputNamedThroughProcGoesToStandardOutputItself)
{
    const QString log = dir.filePath("log");
    test::WriteBytes(log, "earlier\n");
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Ended ended = RunProgram({"--dir", bookDir(), "export", "-o", "/proc/self/fd/1"}, StandardOut::Descriptor, fd);
    ::close(fd);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    const QString text = QString::fromUtf8(test::ReadBytes(log));
    EXPECT_TRUE(text.startsWith(u"earlier\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("一行"))) << text.toStdString();
}

// A reader that leaves early is no error to report: by default the program
// ends by SIGPIPE, like any filter; with SIGPIPE ignored it exits 1. Both quietly.
TEST_F(StandardOutputTest, BrokenPipeEndsQuietly)
{
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE default");
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ::close(pipeFds[0]);
        const Ended ended = RunProgram({"--dir", bookDir(), "export"}, StandardOut::Descriptor, pipeFds[1], ignored);
        ::close(pipeFds[1]);
        EXPECT_EQ(ended.err, QString());
        if (ignored) {
            EXPECT_EQ(ended.code, 1);
        } else {
            EXPECT_EQ(ended.signal, SIGPIPE);
        }
    }
}

// The same runs into a plain file succeed, so the failures above are the output's.
TEST_F(StandardOutputTest, OutputIntoAFileSucceeds)
{
    const QString out = dir.filePath("out.csv");
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const Ended ended = RunProgram({"--dir", bookDir(), "export"}, StandardOut::Descriptor, fd);
    ::close(fd);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(test::ReadBytes(out)).contains(QStringLiteral("一行")));
}

}  // namespace
}  // namespace orinote
