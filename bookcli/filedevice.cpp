#include "filedevice.h"

namespace orinote::bookcli {

FileDevice::FileDevice(sys::File file, qsizetype pieceSize) : file_(std::move(file)), pieceSize_(pieceSize)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Whoever needs to know whether the bytes arrived calls finish(); this only
// makes sure the descriptor does not outlive the device.
FileDevice::~FileDevice() = default;

void FileDevice::fail(int error)
{
    if (error_ == 0)
        error_ = error;
}

qint64 FileDevice::writeData(const char *data, qint64 size)
{
    written_ = true;
    if (error_ != 0)
        return -1;
    held_.append(data, static_cast<qsizetype>(size));
    if (held_.size() > pieceSize_ && drain() != 0)
        return -1;
    return size;
}

int FileDevice::drain()
{
    if (error_ == 0 && !held_.isEmpty())
        error_ = sys::WriteAll(file_, held_);
    held_.truncate(0);  // keeps its room
    return error_;
}

int FileDevice::finish()
{
    drain();
    if (file_.isOpen()) {
        const int closed = sys::Close(file_);
        fail(closed);
    }
    QIODevice::close();
    return error_;
}

}  // namespace orinote::bookcli
