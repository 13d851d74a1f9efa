/*
 * Owns the process's standard output and error as FileDevices, with output buffered in 64 KiB
 * pieces. finish() turns a lost write to standard output into an exit code. When the output
 * descriptor cannot be held, output is marked failed with EBADF, so finish() reports it if
 * anything was written.
 */
#include "standardstreams.h"

#include "console.h"
#include "filereason.h"

#include <cerrno>

namespace orinote::bookcli {
namespace {

constexpr int kIn = 0, kOut = 1, kErr = 2;
constexpr qsizetype kPieceSize = 64 * 1024;

}  // namespace

StandardStreams::StandardStreams() : out_(sys::File(kOut), kPieceSize), err_(sys::File(kErr), 0)
{
    sys::HoldStandardDescriptor(kIn);
    if (!sys::HoldStandardDescriptor(kOut))
        out_.fail(EBADF);
    sys::HoldStandardDescriptor(kErr);
}

int StandardStreams::finish(int code)
{
    const int error = out_.finish();
    if (error == 0 || !out_.wasWrittenTo())  // nothing to print, nothing lost
        return code;
    // EPIPE means the reader left: exit with 1 and print no message.
    if (error != EPIPE)
        Console{out_, err_}.complain(QStringLiteral("標準出力に書き出せませんでした: %1").arg(FileReason(error)));
    return kFailure;
}

}  // namespace orinote::bookcli
