#pragma once

#include <QDir>
#include <QLockFile>

#include <memory>

namespace orinote {

// Keeps other Orinote programs (the window and orinote-book) out of a book
// folder for as long as it lives. A lock left by a program that died is taken
// over; a folder where no lock can be made at all (read-only media) is
// "Unavailable", which lets it be opened for reading.
class FolderLock {
public:
    enum class State { Held, HeldElsewhere, Unavailable };

    explicit FolderLock(const QDir &folder);

    State state() const { return state_; }
    QString folderPath() const { return folderPath_; }

private:
    QString folderPath_;
    std::unique_ptr<QLockFile> lock_;
    State state_ = State::Unavailable;
};

}  // namespace orinote
