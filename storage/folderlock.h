#pragma once

#include "sysfile.h"

#include <QDir>
#include <QString>
#include <QStringList>


namespace orinote {

// Keeps other Orinote programs (the window and orinote-book) out of a book
// folder for as long as it lives. The folder counts as held only while a
// running program holds the kernel's lock on .orinote/lock; the kernel drops
// it when that program ends, however it ends, so whatever a dead program or
// another machine left in the file is taken over. Anything there that is not
// a regular file is renamed aside, never removed, and note() says so. A
// folder where no lock can be made at all (read-only media, a file system
// without locks) is "Unavailable", which lets it be opened for reading.
class FolderLock {
public:
    enum class State { Held, HeldElsewhere, Unavailable };

    explicit FolderLock(const QDir &folder);

    State state() const { return state_; }
    QString folderPath() const { return folderPath_; }
    // What was set aside to take the lock, for the user; empty when nothing was.
    QString note() const { return note_; }

private:
    void take(const QString &lockPath, QStringList &notes);

    QString folderPath_;
    sys::File file_;
    State state_ = State::Unavailable;
    QString note_;
};

}  // namespace orinote
