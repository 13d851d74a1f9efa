#pragma once

#include "childprocess.h"
#include "filebytes.h"
#include "folderlock.h"
#include "sysfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <memory>
#include <ostream>
#include <vector>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote::test {

// Another live program holding a folder: a forked copy of this process that
// takes it and then waits until it is killed.
class LiveHolder {
public:
    explicit LiveHolder(const QString &folder)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const FolderLock lock{QDir(folder)};
            const char taken = lock.state() == FolderLock::State::Held ? 'y' : 'n';
            if (::write(fds[1], &taken, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        pollfd watched{fds[0], POLLIN, 0};
        char taken = 'n';
        if (::poll(&watched, 1, 10000) == 1 && ::read(fds[0], &taken, 1) == 1)
            ready_ = taken == 'y';
        ::close(fds[0]);
    }
    LiveHolder(const LiveHolder &) = delete;
    LiveHolder &operator=(const LiveHolder &) = delete;
    ~LiveHolder() { kill(); }

    // Whether the program holds the folder and runs.
    bool ready() const { return ready_; }

    // Ends it as a crash or a power cut would: no code of its own runs.
    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// What a crash, a copy or another machine can leave at .orinote/lock, none of
// which may keep a folder closed while no program holds it.
struct LeftLock {
    const char *name;
    // Puts it at lockPath; scratch is a folder of the test's own for anything
    // it needs elsewhere, keep holds what must live during the case. False
    // when it cannot be made here.
    std::function<bool(const QString &lockPath, const QString &scratch, std::shared_ptr<void> &keep)> make;
    // What is renamed aside, Missing when the file is simply taken over.
    sys::EntryType setAside = sys::EntryType::Missing;
    // A file elsewhere that must keep its bytes (relative to scratch).
    const char *untouched = nullptr;
};

// Failures name the case, not its bytes.
inline void PrintTo(const LeftLock &left, std::ostream *out)
{
    *out << left.name;
}

// The lines the former lock (QLockFile) wrote, for a program running here now.
inline QByteArray FormerLockText()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + "\norinote\n" +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n';
}

// The former lock cut in the middle of its line'th line.
inline QByteArray FormerLockCutInLine(int line)
{
    const QByteArray whole = FormerLockText();
    qsizetype start = 0;
    for (int k = 0; k < line; ++k)
        start = whole.indexOf('\n', start) + 1;
    const qsizetype end = whole.indexOf('\n', start);
    return whole.left(start + qMax<qsizetype>(1, (end - start) / 2));
}

inline bool Write(const QString &path, const QByteArray &bytes)
{
    WriteBytes(path, bytes);
    return QFile::exists(path);
}

inline std::vector<LeftLock> LeftLocks()
{
    using sys::EntryType;
    const auto contents = [](QByteArray bytes) {
        return [bytes](const QString &lock, const QString &, std::shared_ptr<void> &) { return Write(lock, bytes); };
    };
    return {
        {"Empty", contents({})},
        {"CutInThePidLine", contents(FormerLockCutInLine(0))},
        {"CutInTheAppNameLine", contents(FormerLockCutInLine(1))},
        {"CutInTheHostNameLine", contents(FormerLockCutInLine(2))},
        {"CutInTheMachineIdLine", contents(FormerLockCutInLine(3))},
        {"Garbage", contents(QByteArray("\xff\xfe\0\x01garbage\n\n\r\n", 14).repeated(300))},
        {"AnotherMachinesWithADeadPid", contents("999999\norinote\nanother-machine\n0123456789abcdef\n")},
        // Never read, so its size costs nothing.
        {"HugeAndSparse",
         [](const QString &lock, const QString &, std::shared_ptr<void> &) {
             QFile file(lock);
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30);
         }},
        {"CopiedFromAFolderOpenElsewhere",
         [](const QString &lock, const QString &scratch, std::shared_ptr<void> &keep) {
             const QString open = scratch + QStringLiteral("/open");
             QDir().mkpath(open);
             auto holder = std::make_shared<LiveHolder>(open);
             keep = holder;
             const QStringList copy{QStringLiteral("-a"), open + QStringLiteral("/.orinote/lock"), lock};
             return holder->ready() && QProcess::execute(QStringLiteral("cp"), copy) == 0;
         }},
        {"AFolder",
         [](const QString &lock, const QString &, std::shared_ptr<void> &) {
             return QDir().mkpath(lock) && Write(lock + QStringLiteral("/inside"), "kept");
         },
         EntryType::Folder},
        {"AFifo",
         [](const QString &lock, const QString &, std::shared_ptr<void> &) {
             return ::mkfifo(QFile::encodeName(lock).constData(), 0644) == 0;
         },
         EntryType::Fifo},
        {"ASocket",
         [](const QString &lock, const QString &, std::shared_ptr<void> &) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(lock);
             if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
                 return false;
             std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
             if (fd >= 0)
                 ::close(fd);
             return bound;
         },
         EntryType::Socket},
        {"ACharacterDevice",
         [](const QString &lock, const QString &, std::shared_ptr<void> &) {
             return ::mknod(QFile::encodeName(lock).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
         },
         EntryType::Device},
        {"ADanglingSymlink",
         [](const QString &lock, const QString &scratch, std::shared_ptr<void> &) {
             return QFile::link(scratch + QStringLiteral("/nowhere"), lock);
         },
         EntryType::Symlink},
        {"ASymlinkToACharacterDevice",
         [](const QString &lock, const QString &scratch, std::shared_ptr<void> &) {
             const QString node = scratch + QStringLiteral("/zero");
             return ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0 &&
                    QFile::link(node, lock);
         },
         EntryType::Symlink},
        {"ASymlinkToSomeonesFile",
         [](const QString &lock, const QString &scratch, std::shared_ptr<void> &) {
             return Write(scratch + QStringLiteral("/letter.txt"), "dear") &&
                    QFile::link(scratch + QStringLiteral("/letter.txt"), lock);
         },
         EntryType::Symlink, "letter.txt"},
        {"AHardLinkToSomeonesFile",
         [](const QString &lock, const QString &scratch, std::shared_ptr<void> &) {
             return Write(scratch + QStringLiteral("/letter.txt"), "dear") &&
                    sys::Link(scratch + QStringLiteral("/letter.txt"), lock) == 0;
         },
         EntryType::Missing, "letter.txt"},
    };
}

// The names set aside in a hidden folder.
inline QStringList SetAsideNames(const QString &hiddenFolder)
{
    return QDir(hiddenFolder)
        .entryList({QStringLiteral("lock.moved-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

}  // namespace orinote::test
