#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The few file-system calls the book files need, each reporting the system's
// error code (0 for success). Everything platform-specific stays in here.
namespace orinote::sys {

// A file descriptor that is closed when it goes out of scope. Close() it
// explicitly wherever the result matters.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    File(File &&other) noexcept : fd_(other.release()) {}
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Returned for a path that names something other than a regular file (a
// folder, a FIFO, a socket, a device).
constexpr int kNotRegularFile = -1;
// Returned for something in the program's hidden folder that it did not make.
constexpr int kNotOurs = -2;

struct FileStatus {
    bool exists = false;
    bool regular = false;
    unsigned mode = 0;  // permission bits
    qint64 modified = 0;  // ms since the epoch
};

// Opens a regular file for reading without ever blocking: a FIFO or device is
// refused instead of waited on.
int OpenRegular(const QString &path, File &out);
int ReadAll(const File &file, QByteArray &out);
// Reads what comes next, at most room bytes; got is 0 at the end of the file.
int ReadSome(const File &file, char *into, qsizetype room, qsizetype &got);
// The size of an open file.
int SizeOf(const File &file, qint64 &out);

// A regular file mapped for reading, so that it is read as it is used; the
// pages before a point can be given back once they are no longer needed.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile();

    const char *data() const { return data_; }
    qsizetype size() const { return size_; }
    // Gives back the pages wholly before upTo; reading them again reads the
    // file. A point before the last one begins another pass from the start.
    void dropBefore(const char *upTo);

private:
    friend int Map(const File &file, MappedFile &out);
    char *data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype dropped_ = 0;
};
// Maps the whole of an open regular file; an empty file maps to nothing.
int Map(const File &file, MappedFile &out);

// Creates or empties a file for writing; never follows a symlink at path. A
// mode of kDefaultMode gives a new file the usual bits less the umask.
constexpr int kDefaultMode = -1;
int CreateFile(const QString &path, int mode, File &out);
int WriteAll(const File &file, QByteArrayView bytes);
int SyncData(const File &file);
int Close(File &file);
// Create, write, sync and close in one.
int WriteFileSynced(const QString &path, int mode, QByteArrayView bytes);
// The same with the rest of an open file, copied a piece at a time.
int CopyFileSynced(const File &from, const QString &path, int mode);
// Writes the first count bytes of from to to, reading them by position, so
// that from's own offset stays where it was. A file shorter than count is EIO.
int CopyStart(const File &from, qint64 count, const File &to);

// What path names, following symlinks. A missing path is no error.
int Status(const QString &path, FileStatus &out);
bool IsSymlink(const QString &path);
bool Exists(const QString &path);  // without following a symlink
int CheckWritable(const QString &path);  // 0 when this process may write it

int SyncFolder(const QString &path);
int MakeFolder(const QString &path);  // an existing folder is no error
int Rename(const QString &from, const QString &to);
int Remove(const QString &path);      // a missing file is no error
// A second name for the file at from (following a symlink there).
int Link(const QString &from, const QString &to);
// Whether a failed Link means the file system cannot link, so copy instead.
bool CannotLink(int error);

// --- Inside the program's own hidden folder nothing is followed or waited on.

// Opens a regular file for reading, refusing a symlink (ELOOP) and anything
// that is not a regular file, without ever blocking.
int OpenOwnRegular(const QString &path, File &out);
// Reads the whole file, or fails with EFBIG when it holds more than limit bytes.
int ReadAtMost(const File &file, qsizetype limit, QByteArray &out);
int RemoveFolder(const QString &path);  // an empty folder; a missing one is no error
// The names in a folder, "." and ".." left out.
int ListFolder(const QString &path, QStringList &names);

// --- Memory ---

// Bytes this process can still take: what the system has available, and no
// more than an address-space limit (RLIMIT_AS) leaves. -1 when unknown.
qint64 AvailableMemory();
// Makes AvailableMemory give bytes, so that a test can play a small machine;
// a negative figure gives back the real one.
void SetAvailableMemoryForTests(qint64 bytes);

// The system's own text for an error code.
QString ErrorText(int error);

// --- The folder lock: kernel locks that end with the process holding them ---

// What a path names itself, a symlink not followed.
enum class EntryType { Missing, Regular, Folder, Symlink, Fifo, Socket, Device, Other };
int TypeOf(const QString &path, EntryType &out);

// Opens, or creates, a lock file for reading and writing: never follows a
// symlink and never blocks on a FIFO or a device. kNotRegularFile when path
// names anything but a regular file.
int OpenLockFile(const QString &path, File &out);
// Takes the file's exclusive lock (flock) without waiting. The kernel drops
// it when the last descriptor of this open is closed, a crash included.
int TryLockExclusive(const File &file);
// Whether TryLockExclusive failed because another open holds the lock.
bool HeldByAnother(int error);
// Whether the file has a name besides the one it was opened by.
bool HasOtherNames(const File &file);
// Replaces the whole content of an open file.
int ReplaceContent(const File &file, QByteArrayView bytes);
// Renames, failing with EEXIST instead of replacing anything at to.
int RenameNoReplace(const QString &from, const QString &to);

}  // namespace orinote::sys

// ---- Writing where the user points (orinote-book -o, standard output) ----
namespace orinote::sys {

enum class NodeKind {
    Missing,  // nothing there, or a symlink to nothing
    Regular,
    Folder,
    Stream,   // a device, FIFO or socket: written into, never replaced
    Other,
};

struct NodeStatus {
    NodeKind kind = NodeKind::Missing;
    unsigned mode = 0;  // permission bits
    unsigned owner = 0;
    unsigned group = 0;
    unsigned long long device = 0;  // with inode: which file it is
    unsigned long long inode = 0;
};

// What path names, following symlinks. A missing path is no error.
int StatusOfNode(const QString &path, NodeStatus &out);
// What the symlink at path says, as written in it (possibly relative).
int ReadSymlink(const QString &path, QString &out);
// The absolute path of an existing folder with every symlink, "." and ".." resolved.
int CanonicalFolder(const QString &path, QString &out);

// Creates a file that must not exist yet, with exactly the given permission
// bits (kDefaultMode: the usual bits less the umask); never follows a symlink.
int CreateNewFile(const QString &path, int mode, File &out);
// Gives an open file the owner and group, as far as this process may (one
// that may not give a file away keeps at least the group if it can), then the
// permission bits again, which a change of owner may have cut.
int KeepOwner(const File &file, unsigned owner, unsigned group, unsigned mode);
// Opens a device or FIFO for writing in place (a FIFO waits for its reader),
// or connects to the socket at path.
int OpenStream(const QString &path, File &out);

// Holds whatever path names, without reading or following it further, so that
// it can be reached by DescriptorPath() under a name that is valid text;
// path is the system's own bytes, valid UTF-8 or not.
int OpenLocation(const QByteArray &path, File &out);
QString DescriptorPath(const File &file);

// Whether path names the very file open on descriptor fd.
bool IsOpenOn(const QString &path, int fd);

// Whether descriptor fd was open. A closed one is occupied (by the root
// folder, read-only) so that no file the program opens later gets its number.
bool HoldStandardDescriptor(int fd);

}  // namespace orinote::sys
