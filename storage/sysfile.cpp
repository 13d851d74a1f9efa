/*
 * Wraps the POSIX file, folder, socket and memory calls the program needs behind functions that
 * return an errno-style code: 0 on success, or one of the negative codes such as kNotRegularFile.
 * Descriptors travel in File objects that close themselves when destroyed. The opening functions
 * build a File locally and move it into out only after every check has passed, so a failure leaves
 * out as it was. Calls that the kernel can interrupt go through Retrying, which repeats them on
 * EINTR. A durable write runs CreateFile, WriteAll, SyncData and Close in that order, and
 * SyncFolder then makes the new or renamed entry in its folder durable.
 */
#include "sysfile.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orinote::sys {
namespace {

QByteArray Native(const QString &path)
{
    // QFile::encodeName converts to the local 8-bit file-name encoding, which is what the system
    // calls take.
    return QFile::encodeName(path);
}

// The system call's result as an error code, retrying interrupted calls.
template <typename Call>
auto Retrying(Call call)
{
    // The result type follows the call: int for open and ssize_t for read. Only a negative result
    // with errno EINTR repeats the call. Any other failure is returned with errno still set, for
    // the caller to read at once.
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

int Result(long rc)
{
    // Turns a -1 style return into the current errno. It must be called straight after the system
    // call, before anything else can change errno.
    return rc < 0 ? errno : 0;
}

// A negative value means there is no override and the real figures are read.
qint64 availableForTests = -1;

// A "Name:  123 kB" line of a file in /proc, in bytes; -1 when missing.
qint64 ProcFigure(const char *path, const char *name)
{
    // The "e" mode flag is the glibc extension that opens the file close-on-exec.
    FILE *file = std::fopen(path, "re");
    if (!file)
        return -1;
    qint64 bytes = -1;
    char line[256];
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, file)) {
        // The name must be followed at once by a colon, so a longer name that only starts with it
        // does not match. For example, "VmSize:   123456 kB" parses as 123456, because strtoll
        // skips the spaces and stops at " kB", which gives 123456 * 1024 = 126418944 bytes.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            bytes = std::strtoll(line + length + 1, nullptr, 10) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

File &File::operator=(File &&other) noexcept
{
    // Guards against self-move: closing fd_ first would close the very descriptor about to be
    // taken back.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // release() leaves other holding -1, so its destructor closes nothing.
        fd_ = other.release();
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Opens a regular file for reading, with extra open flags, never waiting
// on a FIFO or device at path.
static int OpenRegularWith(const QString &path, int extraFlags, File &out)
{
    const QByteArray name = Native(path);
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of waiting. The
    // flag is cleared again below, once the file is known to be regular.
    File file(Retrying([&] { return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags); }));
    if (!file.isOpen())
        return errno;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return errno;
    // On each early return, file's destructor closes the descriptor, and out stays untouched.
    if (!S_ISREG(st.st_mode))
        return kNotRegularFile;
    const int flags = ::fcntl(file.fd(), F_GETFL);
    // Non-blocking mode is turned off so that later reads on the regular file behave normally.
    if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return errno;
    out = std::move(file);
    return 0;
}

int OpenRegular(const QString &path, File &out)
{
    return OpenRegularWith(path, 0, out);
}

int ReadAll(const File &file, QByteArray &out)
{
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return errno;
    out.clear();
    // The size is a hint: the file may grow or shrink while it is read.
    qsizetype capacity = static_cast<qsizetype>(st.st_size) + 1;
    out.resize(capacity);
    qsizetype filled = 0;
    for (;;) {
        if (filled == capacity) {
            // The buffer is only reached full when the file has grown since the fstat, so doubling
            // keeps the number of resizes logarithmic.
            capacity = capacity * 2;
            out.resize(capacity);
        }
        const ssize_t got = Retrying(
            [&] { return ::read(file.fd(), out.data() + filled, static_cast<size_t>(capacity - filled)); });
        if (got < 0) {
            // On failure, out keeps the bytes read so far.
            out.resize(filled);
            return errno;
        }
        if (got == 0)
            break;
        filled += got;
    }
    // Trims the unused capacity, so out.size() is the number of bytes actually read.
    out.resize(filled);
    return 0;
}

int ReadSome(const File &file, char *into, qsizetype room, qsizetype &got)
{
    // A successful read may return fewer than room bytes, even before the end of the file.
    const ssize_t n = Retrying([&] { return ::read(file.fd(), into, static_cast<size_t>(room)); });
    if (n < 0) {
        got = 0;
        return errno;
    }
    got = n;
    return 0;
}

int SizeOf(const File &file, qint64 &out)
{
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return errno;
    out = st.st_size;
    return 0;
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(data_, static_cast<size_t>(size_));
}

void MappedFile::dropBefore(const char *upTo)
{
    const qsizetype page = ::sysconf(_SC_PAGESIZE);
    // Rounds down to a whole page, because madvise needs a page-aligned start and the partly used
    // page holding upTo must stay. With 4096-byte pages and upTo 10000 bytes in, end is 8192.
    // dropped_ is therefore always a multiple of the page size.
    const qsizetype end = (upTo - data_) / page * page;
    // A point before the last one starts another pass over the file.
    if (end < dropped_)
        dropped_ = 0;
    // A null data_ means an empty file that was never mapped. When end equals dropped_, no new
    // whole page has been passed.
    if (!data_ || end == dropped_)
        return;
    ::madvise(data_ + dropped_, static_cast<size_t>(end - dropped_), MADV_DONTNEED);
    dropped_ = end;
}

int Map(const File &file, MappedFile &out)
{
    qint64 size = 0;
    if (const int e = SizeOf(file, size))
        return e;
    if (size == 0)
        return 0;
    // Read-only and private, so nothing done through the mapping can reach the file.
    void *at = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (at == MAP_FAILED)
        return errno;
    ::madvise(at, static_cast<size_t>(size), MADV_SEQUENTIAL);
    out.data_ = static_cast<char *>(at);
    out.size_ = static_cast<qsizetype>(size);
    return 0;
}

// Opens path for writing with the given extra flags, never following a
// symlink there.
static int OpenForWriting(const QString &path, int mode, int flags, File &out)
{
    const QByteArray name = Native(path);
    File file(Retrying([&] {
        // O_NOFOLLOW makes open fail with ELOOP when the last component of the path is a symlink.
        // Without O_EXCL, an existing regular file is opened rather than refused.
        return ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags,
                      static_cast<mode_t>(mode == kDefaultMode ? 0666 : mode));
    }));
    if (!file.isOpen())
        return errno;
    // open() applies the umask; a replaced file keeps its own bits exactly.
    if (mode != kDefaultMode && ::fchmod(file.fd(), static_cast<mode_t>(mode)) != 0)
        return errno;
    out = std::move(file);
    return 0;
}

int CreateFile(const QString &path, int mode, File &out)
{
    // O_TRUNC empties an existing file at path. A new file is created empty anyway.
    return OpenForWriting(path, mode, O_TRUNC, out);
}

int WriteAll(const File &file, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    // write may accept fewer bytes than asked, so the loop advances past each partial write. An
    // empty view writes nothing and returns 0.
    while (left > 0) {
        const ssize_t put = Retrying([&] { return ::write(file.fd(), data, static_cast<size_t>(left)); });
        if (put < 0)
            return errno;
        data += put;
        left -= put;
    }
    return 0;
}

int SyncData(const File &file)
{
    // fdatasync flushes the data and the metadata needed to read it back, but not, for example,
    // the access time.
    return Result(Retrying([&] { return ::fdatasync(file.fd()); }));
}

int Close(File &file)
{
    // close() is not retried: on Linux the descriptor is gone even on EINTR.
    return Result(::close(file.release()));
}

int WriteFileSynced(const QString &path, int mode, QByteArrayView bytes)
{
    // Each step runs only when the one before it succeeded, and the first failing code is
    // returned. On an early failure the destructor closes the descriptor, and the partly written
    // file stays at path.
    File file;
    int e = CreateFile(path, mode, file);
    if (e == 0)
        e = WriteAll(file, bytes);
    if (e == 0)
        e = SyncData(file);
    if (e == 0)
        e = Close(file);
    return e;
}

int CopyFileSynced(const File &from, const QString &path, int mode)
{
    File file;
    int e = CreateFile(path, mode, file);
    // A 262144-byte (1 << 18) buffer, which is allocated even when CreateFile has failed.
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    // got starts at 1 so that the body runs at least once. ReadSome sets got to 0 at the end of
    // from, which ends the loop. Copying starts at from's current offset.
    for (qsizetype got = 1; e == 0 && got > 0;) {
        e = ReadSome(from, buffer.data(), buffer.size(), got);
        if (e == 0)
            e = WriteAll(file, QByteArrayView(buffer.constData(), got));
    }
    if (e == 0)
        e = SyncData(file);
    if (e == 0)
        e = Close(file);
    return e;
}

int CopyStart(const File &from, qint64 count, const File &to)
{
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (qint64 at = 0; at < count;) {
        const auto room = static_cast<size_t>(std::min<qint64>(buffer.size(), count - at));
        // pread reads at position at and leaves from's own file offset where it was.
        const ssize_t n = Retrying([&] { return ::pread(from.fd(), buffer.data(), room, static_cast<off_t>(at)); });
        if (n < 0)
            return errno;
        // Without this check, a source shorter than count would loop forever, because at would
        // stop growing while still below count.
        if (n == 0)
            return EIO;
        if (const int e = WriteAll(to, QByteArrayView(buffer.constData(), n)))
            return e;
        at += n;
    }
    return 0;
}

int Status(const QString &path, FileStatus &out)
{
    // out is reset first, so a missing path reports exists == false together with the result 0.
    out = FileStatus{};
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    out.exists = true;
    out.regular = S_ISREG(st.st_mode);
    out.mode = st.st_mode & 07777;
    // Seconds and nanoseconds combine into milliseconds: 12 s and 345678901 ns give 12345.
    out.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return 0;
}

bool IsSymlink(const QString &path)
{
    struct stat st {};
    // lstat looks at the link itself rather than at its target.
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const QString &path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

int CheckWritable(const QString &path)
{
    // access() checks against the real user and group IDs, not the effective ones.
    return Result(::access(Native(path).constData(), W_OK));
}

int SyncFolder(const QString &path)
{
    // fsync on a folder needs an open descriptor. O_DIRECTORY makes the open fail with ENOTDIR
    // when path is not a folder.
    File folder(Retrying([&] { return ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.isOpen())
        return errno;
    const int rc = Retrying([&] { return ::fsync(folder.fd()); });
    // EINVAL: the file system cannot sync a folder at all, so there is
    // nothing to wait for.
    if (rc != 0 && errno != EINVAL)
        return errno;
    // The result of closing counts too, since Close reports its error.
    return Close(folder);
}

int MakeFolder(const QString &path)
{
    // The new folder gets 0777 less the umask.
    if (::mkdir(Native(path).constData(), 0777) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    // mkdir also gives EEXIST for a file or a dangling symlink at path. stat follows symlinks, so
    // a symlink to a folder counts as a folder here.
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int Rename(const QString &from, const QString &to)
{
    // Within one file system, rename replaces an existing target in a single step.
    return Result(::rename(Native(from).constData(), Native(to).constData()));
}

int Remove(const QString &path)
{
    if (::unlink(Native(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int Link(const QString &from, const QString &to)
{
    // With AT_SYMLINK_FOLLOW, a symlink at from gets its target file linked, not the link itself.
    return Result(::linkat(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), AT_SYMLINK_FOLLOW));
}

bool CannotLink(int error)
{
    // EXDEV means the two paths are on different file systems, and EMLINK means the file has too
    // many links. The other codes are what a file system without hard links reports.
    return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS;
}

int OpenOwnRegular(const QString &path, File &out)
{
    // O_NOFOLLOW makes a symlink as the last path component fail with ELOOP.
    return OpenRegularWith(path, O_NOFOLLOW, out);
}

int ReadAtMost(const File &file, qsizetype limit, QByteArray &out)
{
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return errno;
    // The fstat size is only a first filter. The loop checks again, because the file may grow
    // while it is read.
    if (st.st_size > limit)
        return EFBIG;
    // One byte more than limit is read so that a file longer than limit shows itself. With a limit
    // of 4096, reaching 4097 filled bytes gives EFBIG, while a file of exactly 4096 bytes ends on
    // a read that returns 0.
    out.resize(limit + 1);
    qsizetype filled = 0;
    for (;;) {
        const ssize_t got = Retrying(
            [&] { return ::read(file.fd(), out.data() + filled, static_cast<size_t>(limit + 1 - filled)); });
        if (got < 0) {
            out.clear();
            return errno;
        }
        if (got == 0)
            break;
        filled += got;
        if (filled > limit) {
            out.clear();
            return EFBIG;
        }
    }
    out.resize(filled);
    return 0;
}

int RemoveFolder(const QString &path)
{
    // rmdir fails with ENOTEMPTY on a folder that still holds entries, and that error is returned.
    if (::rmdir(Native(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int ListFolder(const QString &path, QStringList &names)
{
    names.clear();
    // O_NOFOLLOW refuses a symlink standing in for the folder itself.
    const int fd = Retrying(
        [&] { return ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    // On success, the DIR stream owns fd, and closedir closes it.
    DIR *folder = ::fdopendir(fd);
    if (!folder) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    // readdir returns null both at the end and on an error. Only errno, cleared before each call,
    // tells the two apart.
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.append(QFile::decodeName(name));
        errno = 0;
    }
    // e is 0 after a normal end of the listing.
    const int e = errno;
    ::closedir(folder);
    return e;
}

qint64 AvailableMemory()
{
    if (availableForTests >= 0)
        return availableForTests;
    // MemAvailable from /proc/meminfo in bytes, or -1 when it cannot be read.
    qint64 available = ProcFigure("/proc/meminfo", "MemAvailable");
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 used = ProcFigure("/proc/self/status", "VmSize");
        // An unreadable VmSize (-1) counts as 0 used. For example, with an 8 GiB limit and a
        // VmSize of 2 GiB, left is 6 GiB, and the result is the smaller of that and MemAvailable.
        const qint64 left = static_cast<qint64>(limit.rlim_cur) - std::max<qint64>(used, 0);
        available = available < 0 ? left : std::min(available, left);
    }
    return available;
}

void SetAvailableMemoryForTests(qint64 bytes)
{
    availableForTests = bytes;
}

QString ErrorText(int error)
{
    // strerror gives the C library's message text, which fromLocal8Bit decodes from the local
    // encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

// --- The folder lock ---

int TypeOf(const QString &path, EntryType &out)
{
    struct stat st {};
    // lstat, so a symlink is reported as Symlink rather than as what it points to.
    if (::lstat(Native(path).constData(), &st) != 0) {
        out = EntryType::Missing;
        // A missing path gives Missing with result 0. Any other failure also sets Missing but
        // returns its code.
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISREG(st.st_mode))
        out = EntryType::Regular;
    else if (S_ISDIR(st.st_mode))
        out = EntryType::Folder;
    else if (S_ISLNK(st.st_mode))
        out = EntryType::Symlink;
    else if (S_ISFIFO(st.st_mode))
        out = EntryType::Fifo;
    else if (S_ISSOCK(st.st_mode))
        out = EntryType::Socket;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        out = EntryType::Device;
    else
        out = EntryType::Other;
    return 0;
}

int OpenLockFile(const QString &path, File &out)
{
    const QByteArray name = Native(path);
    File file(Retrying([&] {
        // O_NONBLOCK keeps the open from waiting on a FIFO, and it stays set on the descriptor.
        // O_NOCTTY stops a terminal device from becoming the controlling terminal.
        return ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    }));
    if (!file.isOpen()) {
        // ELOOP: a symlink, which O_NOFOLLOW refused; EISDIR: a folder.
        return errno == ELOOP || errno == EISDIR ? kNotRegularFile : errno;
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return kNotRegularFile;
    out = std::move(file);
    return 0;
}

int TryLockExclusive(const File &file)
{
    // LOCK_NB makes the call fail at once with EWOULDBLOCK when the lock is taken. The lock
    // belongs to the open file description, not to the path.
    return Result(Retrying([&] { return ::flock(file.fd(), LOCK_EX | LOCK_NB); }));
}

bool HeldByAnother(int error)
{
    // EACCES: where flock is carried out as a POSIX lock, a refusal may read so.
    return error == EWOULDBLOCK || error == EAGAIN || error == EACCES;
}

bool HasOtherNames(const File &file)
{
    struct stat st {};
    // A link count other than 1 means another hard link exists, or that the name was removed (0).
    // A failed fstat also gives true.
    return ::fstat(file.fd(), &st) != 0 || st.st_nlink != 1;
}

int ReplaceContent(const File &file, QByteArrayView bytes)
{
    // ftruncate leaves the descriptor's offset where it was. Without the seek, writing 10 bytes at
    // an old offset of 100 would produce a 110-byte file that starts with 100 zero bytes.
    if (Retrying([&] { return ::ftruncate(file.fd(), 0); }) != 0)
        return errno;
    if (::lseek(file.fd(), 0, SEEK_SET) < 0)
        return errno;
    return WriteAll(file, bytes);
}

int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = Native(from);
    const QByteArray target = Native(to);
    // RENAME_NOREPLACE makes the check for an existing target and the rename a single kernel step,
    // which fails with EEXIST.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL comes from file systems that do not support the flag, and ENOSYS from kernels without
    // renameat2.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: look first, then rename.
    if (Exists(to))
        return EEXIST;
    return Rename(from, to);
}

}  // namespace orinote::sys

// ---- Writing where the user points (orinote-book -o, standard output) ----
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>

namespace orinote::sys {

int StatusOfNode(const QString &path, NodeStatus &out)
{
    // The reset leaves kind Missing when stat fails with ENOENT.
    out = NodeStatus{};
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISREG(st.st_mode))
        out.kind = NodeKind::Regular;
    else if (S_ISDIR(st.st_mode))
        out.kind = NodeKind::Folder;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        out.kind = NodeKind::Stream;
    else
        out.kind = NodeKind::Other;
    out.mode = st.st_mode & 07777;
    out.owner = st.st_uid;
    out.group = st.st_gid;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    return 0;
}

int ReadSymlink(const QString &path, QString &out)
{
    const QByteArray name = Native(path);
    // readlink neither adds a terminating null nor reports a cut, so only a result shorter than
    // the buffer is known to be whole. A 300-byte target fills 256 bytes, then fits in 512.
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::readlink(name.constData(), target.data(), static_cast<size_t>(target.size()));
        if (got < 0)
            return errno;
        if (got < target.size()) {
            target.resize(got);
            out = QFile::decodeName(target);
            return 0;
        }
        target.resize(target.size() * 2);  // it may have been cut short
    }
}

int CanonicalFolder(const QString &path, QString &out)
{
    // With a null buffer, realpath allocates the result with malloc, so it is released with free
    // after being copied.
    char *resolved = ::realpath(Native(path).constData(), nullptr);
    if (resolved == nullptr)
        return errno;
    out = QFile::decodeName(resolved);
    std::free(resolved);
    return 0;
}

int CreateNewFile(const QString &path, int mode, File &out)
{
    // O_EXCL with O_CREAT fails with EEXIST when anything is at path, a symlink included.
    return OpenForWriting(path, mode, O_EXCL, out);
}

int KeepOwner(const File &file, unsigned owner, unsigned group, unsigned mode)
{
    // First both owner and group are tried. EPERM means the file may not be given away, so the
    // second call keeps the owner, which -1 leaves unchanged, and sets only the group. An EPERM
    // there too is accepted.
    if (::fchown(file.fd(), owner, group) != 0) {
        if (errno != EPERM)
            return errno;
        if (::fchown(file.fd(), static_cast<uid_t>(-1), group) != 0 && errno != EPERM)
            return errno;
    }
    // fchmod comes last, because changing the owner can clear the set-user-ID and set-group-ID
    // bits.
    return Result(::fchmod(file.fd(), static_cast<mode_t>(mode)));
}

namespace {

int ConnectSocket(const QByteArray &name, File &out)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the name plus a terminating null. The zeroed address already supplies
    // that null.
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    int error = 0;
    // connect on a socket of the wrong type fails with EPROTOTYPE, so each type is tried in turn.
    // Each failed socket is closed by its File destructor.
    for (const int type : {SOCK_STREAM, SOCK_SEQPACKET, SOCK_DGRAM}) {
        File socket(::socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
        if (!socket.isOpen())
            return errno;
        // Not retried: an interrupted connect goes on by itself.
        if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            out = std::move(socket);
            return 0;
        }
        error = errno;
        if (error != EPROTOTYPE)  // only a socket of another type is worth another try
            return error;
    }
    // After all three types fail, the error from the last attempt is returned.
    return error;
}

}  // namespace

int OpenStream(const QString &path, File &out)
{
    const QByteArray name = Native(path);
    struct stat st {};
    // stat follows symlinks, so a symlink to a socket is connected to.
    if (::stat(name.constData(), &st) != 0)
        return errno;
    if (S_ISSOCK(st.st_mode))
        return ConnectSocket(name, out);
    // Without O_CREAT, nothing is created: path must already exist.
    File file(Retrying([&] { return ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC); }));
    if (!file.isOpen())
        return errno;
    out = std::move(file);
    return 0;
}

int OpenLocation(const QByteArray &path, File &out)
{
    File file(Retrying([&] { return ::open(path.constData(), O_PATH | O_CLOEXEC); }));
    if (!file.isOpen())
        return errno;
    out = std::move(file);
    return 0;
}

QString DescriptorPath(const File &file)
{
    // The name is made of ASCII digits only, and it leads to the same file as the descriptor.
    return QStringLiteral("/proc/self/fd/%1").arg(file.fd());
}

bool IsOpenOn(const QString &path, int fd)
{
    struct stat named {};
    struct stat open {};
    // The device and inode numbers together identify a file. stat follows symlinks at path.
    return ::stat(Native(path).constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool HoldStandardDescriptor(int fd)
{
    // A descriptor counts as open unless F_GETFD fails with EBADF. Any other error also returns
    // true.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
        return true;
    // The root folder: nothing can be written through it, not even when it
    // is opened again as /proc/self/fd/N.
    const int held = ::open("/", O_RDONLY | O_DIRECTORY);
    // open takes the lowest free number, so when fd is the lowest free one, held is already fd and
    // stays open. For example, with 0 and 1 closed and fd = 1, open returns 0: dup2 copies it to 1
    // and 0 is closed again. The open has no O_CLOEXEC, so child processes inherit the held
    // number.
    if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
    }
    return false;
}

}  // namespace orinote::sys
