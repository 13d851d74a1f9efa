/*
 * Runs each disk step of a change through an optional hook that can fail it before it runs. On top
 * of that it builds the create, write, sync and close sequence and a folder sync.
 */
#include "savesteps.h"

#include "sysfile.h"

namespace orinote {

int StepRunner::run(SaveStep step, const QString &path, const std::function<int()> &call) const
{
    if (hook_) {
        if (const int injected = hook_(step, path))
            return injected;
    }
    return call();
}

int StepRunner::writeSynced(const QString &path, int mode, QByteArrayView bytes, SaveStep firstStep) const
{
    // Offsets 0 to 3 walk the enum from firstStep, so CreateNew leads to WriteNew, SyncNew and
    // CloseNew.
    const auto step = [firstStep](int offset) { return static_cast<SaveStep>(static_cast<int>(firstStep) + offset); };
    sys::File file;
    int e = run(step(0), path, [&] { return sys::CreateFile(path, mode, file); });
    // Each step runs only if the ones before succeeded, and the first error is returned.
    if (e == 0)
        e = run(step(1), path, [&] { return sys::WriteAll(file, bytes); });
    if (e == 0)
        e = run(step(2), path, [&] { return sys::SyncData(file); });
    if (e == 0)
        e = run(step(3), path, [&] { return sys::Close(file); });
    return e;
}

int StepRunner::syncFolder(SaveStep step, const QString &folder) const
{
    return run(step, folder, [&] { return sys::SyncFolder(folder); });
}

}  // namespace orinote
