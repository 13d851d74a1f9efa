// Where `export -o` writes: what kind of thing the target is decides how,
// and nothing ever changes kind, mode, owner or link.
#include "book.h"
#include "booktables.h"
#include "clirun.h"
#include "filebytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include <fcntl.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace orinote {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::WriteBytes;

// A snapshot of one path's kind and identity, taken before and after a run. The defaulted ==
// compares every field, so a change of type, permission bits, owner, group, device numbers or link
// target fails an EXPECT_EQ.
struct Node {
    bool exists = false;
    mode_t type = 0;  // S_IFMT bits, not following a symlink
    mode_t mode = 0;  // of what a symlink points to
    uid_t owner = 0;
    gid_t group = 0;
    dev_t device = 0;
    // The symlink's target as readlink returns it; it stays empty for anything that is not a
    // symlink.
    QByteArray link;

    bool operator==(const Node &) const = default;
};

// Uses lstat first, so a missing path gives a Node with exists false, and a symlink records
// S_IFLNK plus its target. It then uses stat through the link for mode, owner and device. For a
// dangling link such as "link.csv" pointing to "later.csv", that stat fails and mode, owner and
// group stay 0.
Node NodeAt(const QString &path)
{
    Node node;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return node;
    node.exists = true;
    node.type = st.st_mode & S_IFMT;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        // readlink does not NUL-terminate, so the returned byte count is the length.
        node.link = QByteArray(target, static_cast<qsizetype>(size));
        if (::stat(name.constData(), &st) != 0)
            return node;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the type bits already
    // held in `type`.
    node.mode = st.st_mode & 07777;
    node.owner = st.st_uid;
    node.group = st.st_gid;
    node.device = st.st_rdev;
    return node;
}

// Lets gtest print both Nodes when an EXPECT_EQ on them fails; type and mode print in octal, and
// std::dec is restored before the numeric ids.
std::ostream &operator<<(std::ostream &os, const Node &n)
{
    return os << "{exists " << n.exists << ", type " << std::oct << n.type << ", mode " << n.mode << std::dec
              << ", owner " << n.owner << ':' << n.group << ", rdev " << n.device << ", link " << n.link.constData()
              << "}";
}

// Reads whatever arrives on a FIFO or a listening socket until the writer is done.
class Reader {
public:
    // The read starts on its own thread at once, so it is already waiting before the program under
    // test opens the target.
    explicit Reader(std::function<QByteArray()> read) : thread_([this, read] { got_ = read(); }) {}
    // Joins, so it blocks until the read function returns, that is until every writer has closed.
    // It must be called once before the Reader is destroyed, because destroying a joinable
    // std::thread terminates the process.
    QByteArray got()
    {
        thread_.join();
        return got_;
    }

private:
    QByteArray got_;
    // Declared after got_, so got_ is constructed before the thread that assigns it starts.
    std::thread thread_;
};

// Reads until end of file or an error, then closes fd. A negative fd, as from a failed accept,
// gives empty bytes, so the comparison with the export fails instead of hanging.
QByteArray ReadDescriptor(int fd)
{
    QByteArray all;
    if (fd < 0)
        return all;
    char piece[4096];
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) > 0;)
        all.append(piece, n);
    ::close(fd);
    return all;
}

// Creates a Unix stream socket node at path and listens with a backlog of one, returning -1 if
// bind or listen fails. The zeroed sockaddr_un supplies the terminator that memcpy leaves out, as
// long as the path is shorter than sun_path.
int ListenAt(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        return -1;
    return fd;
}

enum class Outcome {
    Written,  // the exported bytes are where `lands` says
    Refused,  // a Japanese refusal, nothing touched
    Failed,   // a Japanese failure, nothing touched
};

struct Case {
    const char *name;
    // Makes what is there before, in the scratch folder; the book is in "book".
    std::function<void(const QDir &)> prepare;
    QString argument;  // for -o, relative to the scratch folder
    Outcome outcome;
    QString lands;  // Written: the file that must hold the bytes ("" = checked elsewhere)
    QString says;   // part of the message on standard error
};

// SetUp builds a one-row book in scratch/book and captures a plain `export` to standard output.
// Those captured bytes are what every Written case must reproduce wherever it lands.
class OutputTargetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QDir(scratch.path()).mkdir("book"));
        Book book(MainBookColumns(), QDir(bookDir()));
        // appendRow and save return an optional error, so an empty optional means success.
        ASSERT_FALSE(book.appendRow({"織", "a@example.jp", "", "https://example.jp", "x", "y", "z"}).has_value());
        ASSERT_FALSE(book.save().has_value());
        const test::CliRun reference = RunCli({"--dir", bookDir(), "export"});
        ASSERT_EQ(reference.code, 0);
        exported = reference.out;
        ASSERT_TRUE(exported.contains("a@example.jp"));
    }

    QString path(const QString &name) const { return QDir(scratch.path()).filePath(name); }
    QString bookDir() const { return path("book"); }

    QTemporaryDir scratch;
    QByteArray exported;
};

// Empties the scratch folder but for the book.
void ClearBesideBook(const QDir &dir)
{
    // Hidden and System are included so that dotfiles, FIFOs, sockets and device nodes left by the
    // previous case are removed too. A symlink to a folder is removed as a link, so
    // removeRecursively never follows it into the book.
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (info.fileName() == u"book")
            continue;
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Creating character nodes with mknod needs privilege, which is why the cases that use it are
// skipped without root.
bool MakeNode(const QString &path, mode_t type, dev_t device = 0)
{
    return ::mknod(QFile::encodeName(path).constData(), type | 0644, device) == 0;
}

TEST_F(OutputTargetTest, EachKindOfTargetIsWrittenTheWayThatKeepsIt)
{
    const bool root = ::geteuid() == 0;
    // Each file starts as "old bytes\n", which refused cases later check is still there. Its owner
    // is changed only when one is given, and only the private.csv case does that, as root.
    const auto regular = [](const char *name, mode_t mode, uid_t owner = 0) {
        return [=](const QDir &d) {
            WriteBytes(d.filePath(name), "old bytes\n");
            ::chmod(QFile::encodeName(d.filePath(name)).constData(), mode);
            if (owner != 0)
                ::chown(QFile::encodeName(d.filePath(name)).constData(), owner, owner);
        };
    };
    const auto symlink = [](const char *name, const char *target) {
        return [=](const QDir &d) { ::symlink(target, QFile::encodeName(d.filePath(name)).constData()); };
    };
    // Runs the two preparations in order, so a symlink can be made after the file it points to.
    const auto both = [](auto first, auto second) {
        return [=](const QDir &d) {
            first(d);
            second(d);
        };
    };
    const auto nothing = [](const QDir &) {};
    const auto nullDevice = [](const QDir &d) { MakeNode(d.filePath("null"), S_IFCHR, makedev(1, 3)); };

    // The FIFO, socket and pipe cases prepare nothing more than the FIFO node itself, because the
    // loop below creates those targets together with their readers.
    const Case cases[] = {
        {"a new file", nothing, "new.csv", Outcome::Written, "new.csv", {}},
        {"a 0600 file of another owner", regular("private.csv", 0600, 1234), "private.csv", Outcome::Written,
         "private.csv", {}},
        {"a read-only file", regular("readonly.csv", 0444), "readonly.csv", Outcome::Written, "readonly.csv", {}},
        {"a symlink to a file", both(regular("real.csv", 0640), symlink("link.csv", "real.csv")), "link.csv",
         Outcome::Written, "real.csv", {}},
        {"a symlink to nothing yet", symlink("link.csv", "later.csv"), "link.csv", Outcome::Written,
         "later.csv", {}},
        {"a character device", nullDevice, "null", Outcome::Written, {}, {}},
        {"a symlink to a character device", both(nullDevice, symlink("stdout", "null")), "stdout",
         Outcome::Written, {}, {}},
        {"a FIFO with a reader", [](const QDir &d) { ::mkfifo(QFile::encodeName(d.filePath("fifo")).constData(), 0600); },
         "fifo", Outcome::Written, {}, {}},
        {"a listening socket", nothing, "socket", Outcome::Written, {}, {}},
        // What /dev/stdout is when standard output is a pipe.
        {"a symlink through /proc to a pipe", nothing, "pipe", Outcome::Written, {}, {}},
        {"standard output", nothing, "-", Outcome::Written, {}, {}},
        {"a main column file name elsewhere", regular("net.data", 0644), "net.data", Outcome::Refused, {},
         QStringLiteral("「net.data」は Orinote のメインのデータのファイルの名前です")},
        {"a SecondStage column name in another case", regular("SecondStage12.DATA", 0644), "SecondStage12.DATA",
         Outcome::Refused, {}, QStringLiteral("SecondStageのデータのファイル")},
        {"the book's own column file", nothing, "book/net7.data", Outcome::Refused, {}, QStringLiteral("書き出しません")},
        {"a save's staged file", nothing, "book/.net2.data.orinote-new", Outcome::Refused, {},
         QStringLiteral("書き出しません")},
        {"a symlink to a column file", symlink("out.csv", "book/net.data"), "out.csv", Outcome::Refused, {},
         QStringLiteral("「net.data」は Orinote のメインのデータのファイルの名前です")},
        {"a previous version", nothing, "book/.orinote/previous/net.data", Outcome::Refused, {},
         QStringLiteral(".orinote フォルダー")},
        {"any file in the hidden folder", nothing, "book/.orinote/list.csv", Outcome::Refused, {},
         QStringLiteral(".orinote フォルダー")},
        {"through a symlinked folder into the hidden folder", symlink("hidden", "book/.orinote"), "hidden/list.csv",
         Outcome::Refused, {}, QStringLiteral(".orinote フォルダー")},
        {"a folder", [](const QDir &d) { d.mkdir("folder"); }, "folder", Outcome::Failed, {},
         QStringLiteral("folder」に書き出せませんでした: 通常のファイルではありません")},
        {"a missing folder", nothing, "nowhere/out.csv", Outcome::Failed, {},
         QStringLiteral("ファイルまたはフォルダーがありません")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "null" and "stdout" need mknod, and "private.csv" needs chown to uid 1234, so all three
        // need root.
        const bool needsRoot = c.argument == u"null" || c.argument == u"stdout" || c.argument == u"private.csv";
        if (needsRoot && !root) {
            std::cout << "skipped without root: " << c.name << '\n';
            continue;
        }
        QDir dir(scratch.path());
        ClearBesideBook(dir);
        c.prepare(dir);
        // Taken before the loop adds a socket or a pipe link; refused and failed runs must leave
        // exactly this.
        const Node before = NodeAt(path(c.argument));
        // Every folder of the book is snapshotted so that no case, written or refused, may change
        // a file in it.
        const QStringList bookFolders{bookDir(), path("book/.orinote"), path("book/.orinote/previous")};
        // Who holds the folder is written into the lock by every program
        // that takes it, for people only: it is not part of the book.
        const auto bookNow = [](const QString &folder) {
            auto files = test::SnapshotDir(folder);
            files.erase(QStringLiteral("lock"));
            return files;
        };
        std::vector<std::map<QString, QByteArray>> bookBefore;
        for (const QString &folder : bookFolders)
            bookBefore.push_back(bookNow(folder));
        // umask can only be read by setting it, so it is set to 0 and put straight back. It gives
        // the expected mode of a new file: with umask 022, 0666 becomes 0644.
        const mode_t umaskNow = ::umask(0);
        ::umask(umaskNow);

        // The test holds a writer of its own on the FIFO, and shuts the
        // socket, once the run is over: a reader never waits for a program
        // that wrote elsewhere.
        std::optional<Reader> reader;
        int listener = -1;
        int ownWriter = -1;
        if (c.argument == u"fifo") {
            const QByteArray fifo = QFile::encodeName(path("fifo"));
            // The read end is opened non-blocking because a blocking open would wait for a writer.
            // The test's own writer then keeps the reader from seeing end of file before the
            // program opens the FIFO. After that, fcntl makes the reads block.
            const int readFd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
            // A non-blocking open for writing succeeds only because a reader is already open on
            // the FIFO.
            ownWriter = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(ownWriter, 0);
            ::fcntl(readFd, F_SETFL, 0);
            reader.emplace([readFd] { return ReadDescriptor(readFd); });
        }
        if (c.argument == u"pipe") {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            // "pipe" becomes a symlink through /proc to this write end, and the reader drains the
            // other end.
            ownWriter = ends[1];
            ::symlink(QByteArray("/proc/self/fd/" + QByteArray::number(ends[1])).constData(),
                      QFile::encodeName(path("pipe")).constData());
            reader.emplace([readFd = ends[0]] { return ReadDescriptor(readFd); });
        }
        if (c.argument == u"socket") {
            listener = ListenAt(path("socket"));
            ASSERT_GE(listener, 0);
            // accept waits for the program to connect. If it never does, the shutdown after the
            // run ends the accept and the reader yields nothing.
            reader.emplace([listener] { return ReadDescriptor(::accept(listener, nullptr, nullptr)); });
        }
        const Node kept = NodeAt(path(c.argument));  // the socket exists only now
        // QFileInfo::exists follows symlinks, so this is true both for a new file and for a link
        // to nothing yet.
        const bool made = !QFileInfo::exists(path(c.argument));  // following a symlink

        // "-" is passed unchanged to mean standard output; every other argument becomes an
        // absolute path in the scratch folder.
        const QString argument = c.argument == u"-" ? c.argument : path(c.argument);
        const test::CliRun run = RunCli({"--dir", bookDir(), "export", "-o", argument});
        const Node after = NodeAt(path(c.argument));

        // The test's own writer is closed only after the run, so the FIFO or pipe reader sees end
        // of file once, when every writer is done.
        if (ownWriter >= 0)
            ::close(ownWriter);
        if (listener >= 0)
            ::shutdown(listener, SHUT_RDWR);
        if (reader) {
            EXPECT_EQ(reader->got(), exported);
        }
        // Closed only after got() has joined, so the accepting thread never works on a closed
        // descriptor.
        if (listener >= 0)
            ::close(listener);
        // Only "-" may write to standard output; every other target leaves it empty.
        EXPECT_EQ(run.out, c.argument == u"-" ? exported : QByteArray());
        for (qsizetype k = 0; k < bookFolders.size(); ++k)
            EXPECT_EQ(bookNow(bookFolders[k]), bookBefore[static_cast<size_t>(k)]) << bookFolders[k].toStdString();
        if (c.outcome == Outcome::Written) {
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
            // lands is empty for devices, FIFOs, sockets and pipes, where the reader checks the
            // bytes or nothing can be read back.
            if (!c.lands.isEmpty()) {
                EXPECT_EQ(ReadBytes(path(c.lands)), exported);
            }
            if (c.argument == u"-") {
                // Writing to standard output must not create a file named "-".
                EXPECT_FALSE(after.exists);
            } else if (made) {
                // A new file with the usual bits; a symlink to it stays as it was.
                EXPECT_EQ(after.type, kept.exists ? kept.type : S_IFREG);
                EXPECT_EQ(after.link, kept.link);
                EXPECT_EQ(after.mode, 0666 & ~umaskNow);
            } else {
                // An existing target must keep everything: the 0444 file stays 0444, private.csv
                // stays 0600 and owned by 1234, and a device keeps its numbers.
                EXPECT_EQ(after, kept);
            }
        } else {
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
            EXPECT_EQ(after, before);
            // Only regular files made by `regular` outside the book hold the old bytes, so only
            // they are checked for them.
            if (before.type == S_IFREG && !c.argument.startsWith(u"book/")) {
                EXPECT_EQ(ReadBytes(path(c.argument)), "old bytes\n");
            }
        }
        // No staged file is left behind anywhere.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_FALSE(name.endsWith(u".orinote-book-new")) << name.toStdString();
    }
}

}  // namespace
}  // namespace orinote
