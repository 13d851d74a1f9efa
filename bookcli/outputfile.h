#pragma once

#include "filedevice.h"

#include <QString>

#include <memory>

namespace orinote::bookcli {

// Where the bytes for path really go: path itself, or the end of its chain of
// symlinks.
QString OutputDestination(const QString &path);

// The file export writes to. A regular file (or one a symlink points to) is
// replaced only once the new bytes are all on disk, written and synced beside
// it and renamed over it, keeping its permission bits, owner and group; a new
// file appears the same way. A device, FIFO or socket is written into directly.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();  // an uncommitted staged file is removed

    // Returns the system's error code.
    int open(const QString &path);
    QIODevice &device() { return *device_; }
    // Puts the bytes in place; returns the first error of all.
    int commit();

private:
    QString destination_;
    QString staged_;  // empty when writing directly
    std::unique_ptr<FileDevice> device_;
};

}  // namespace orinote::bookcli
