#include "folderlock.h"

#include "hiddenfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>

namespace orinote {
namespace {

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
    QStringList notes;
    if (EnsureOwnFolder(HiddenPath(folder), &notes) == 0) {
        take(HiddenPath(folder, QStringLiteral("lock")), notes);
        // Only the program holding the folder may move things in it.
        if (state_ == State::Held)
            CheckHiddenFolder(folder, &notes);
    }
    note_ = notes.join(u'\n');
}

void FolderLock::take(const QString &lockPath, QStringList &notes)
{
    // Something else may be put there between looking and opening: a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sys::EntryType type = sys::EntryType::Missing;
        if (sys::TypeOf(lockPath, type) != 0)
            return;
        // Decided on the type alone, before opening: opening a FIFO or a
        // device may block or act on it.
        if (type != sys::EntryType::Missing && type != sys::EntryType::Regular && MoveAside(lockPath, &notes) != 0)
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

}  // namespace orinote
