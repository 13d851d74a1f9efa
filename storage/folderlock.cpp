#include "folderlock.h"

#include "bookfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>

namespace orinote {
namespace {

FolderLockNotes *currentNotes = nullptr;

// The folder the lock file lives in, made where it is missing.
bool MakeHiddenFolder(const QDir &folder)
{
    return folder.exists(HiddenFolderName()) || folder.mkdir(HiddenFolderName());
}

QString TypeName(sys::EntryType type)
{
    switch (type) {
    case sys::EntryType::Folder:
        return QStringLiteral("フォルダー");
    case sys::EntryType::Symlink:
        return QStringLiteral("シンボリックリンク");
    case sys::EntryType::Fifo:
        return QStringLiteral("名前付きパイプ (FIFO)");
    case sys::EntryType::Socket:
        return QStringLiteral("ソケット");
    case sys::EntryType::Device:
        return QStringLiteral("デバイスファイル");
    default:
        return QStringLiteral("通常のファイルではないもの");
    }
}

// Who holds the folder, for a person who looks: process, machine, since when.
QByteArray HolderText()
{
    return QStringLiteral("%1\n%2\n%3\n")
        .arg(QCoreApplication::applicationPid())
        .arg(QSysInfo::machineHostName(), QDateTime::currentDateTime().toString(Qt::ISODate))
        .toUtf8();
}

}  // namespace

FolderLock::FolderLock(const QDir &folder) : folderPath_(folder.absolutePath())
{
    if (!MakeHiddenFolder(folder))
        return;
    take(QDir(folderPath_).filePath(HiddenFolderName() + QStringLiteral("/lock")));
    if (!note_.isEmpty())
        FolderLockNotes::tell(note_);
}

void FolderLock::take(const QString &lockPath)
{
    // Something else may be put there between looking and opening: a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sys::EntryType type = sys::EntryType::Missing;
        if (sys::TypeOf(lockPath, type) != 0)
            return;
        // Decided on the type alone, before opening: opening a FIFO or a
        // device may block or act on it.
        if (type != sys::EntryType::Missing && type != sys::EntryType::Regular && !setAside(lockPath, type))
            return;
        sys::File file;
        const int opened = sys::OpenLockFile(lockPath, file);
        if (opened == sys::kNotRegularFile)
            continue;
        if (opened != 0)
            return;  // cannot be made or opened here: read-only media
        // The content is never read: only the kernel knows whether the
        // program that wrote it still runs.
        if (const int locked = sys::TryLockExclusive(file)) {
            if (sys::HeldByAnother(locked))
                state_ = State::HeldElsewhere;
            return;
        }
        state_ = State::Held;
        // Informational only, so neither synced nor a reason to fail; never
        // written into a file that also has a name elsewhere.
        if (!sys::HasOtherNames(file))
            static_cast<void>(sys::ReplaceContent(file, HolderText()));
        file_ = std::move(file);
        return;
    }
}

bool FolderLock::setAside(const QString &lockPath, sys::EntryType type)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        QString aside = lockPath + QStringLiteral(".moved-") + stamp;
        if (n > 1)
            aside += QStringLiteral("-%1").arg(n);
        const int e = sys::RenameNoReplace(lockPath, aside);
        if (e == EEXIST)
            continue;
        if (e != 0)
            return false;
        // Not synced: should the rename be lost in a crash, the next start
        // sets the same thing aside again.
        if (!note_.isEmpty())
            note_ += u'\n';
        note_ += QStringLiteral("「%1」はオリノートのロックファイルではなく、%2でした。"
                                "消さずに「%3」と名前を変えて残し、新しいロックファイルを作りました。")
                     .arg(QDir::toNativeSeparators(lockPath), TypeName(type), QFileInfo(aside).fileName());
        return true;
    }
    return false;
}

FolderLockNotes::FolderLockNotes(std::function<void(const QString &note)> tell)
    : tell_(std::move(tell)), outer_(currentNotes)
{
    currentNotes = this;
}

FolderLockNotes::~FolderLockNotes()
{
    currentNotes = outer_;
}

void FolderLockNotes::tell(const QString &note)
{
    if (currentNotes && currentNotes->tell_)
        currentNotes->tell_(note);
}

}  // namespace orinote
