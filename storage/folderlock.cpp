#include "folderlock.h"

#include "bookfiles.h"

namespace orinote {

FolderLock::FolderLock(const QDir &folder) : folderPath_(folder.absolutePath())
{
    if (!folder.exists(HiddenFolderName()) && !folder.mkdir(HiddenFolderName()))
        return;
    lock_ = std::make_unique<QLockFile>(folder.filePath(HiddenFolderName() + QStringLiteral("/lock")));
    // Held for the program's whole run: only a dead owner makes a lock stale,
    // never its age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        state_ = State::Held;
    else if (lock_->error() == QLockFile::LockFailedError)
        state_ = State::HeldElsewhere;
}

}  // namespace orinote
