#pragma once

#include "sysfile.h"

#include <QByteArray>
#include <QIODevice>

namespace orinote::bookcli {

// Writes to a file descriptor, a large piece at a time, and remembers the
// first error: once a write failed, every later one fails too, so the writer
// stops early and the owner can tell why at the end.
class FileDevice : public QIODevice {
public:
    // pieceSize 0 writes every call straight through (for messages).
    FileDevice(sys::File file, qsizetype pieceSize);
    ~FileDevice() override;

    bool isSequential() const override { return true; }

    // Makes every write fail with error from now on (a descriptor known to be unusable).
    void fail(int error);
    // Writes out what is held back; returns the first error so far.
    int drain();
    const sys::File &file() const { return file_; }
    bool wasWrittenTo() const { return written_; }
    // Drains and closes the descriptor; returns the first error of all.
    int finish();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    sys::File file_;
    const qsizetype pieceSize_;
    QByteArray held_;
    int error_ = 0;
    bool written_ = false;
};

}  // namespace orinote::bookcli
