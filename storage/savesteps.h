#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace orinote {

// The steps a change of the book takes on disk. A change is committed once
// its record is on disk (SyncRecordFolder); from then on it is finished, by
// the change itself or by the recovery that runs before the next use of the
// book. Each group of four (create, write, sync, close) stays in that order.
enum class SaveStep {
    MakeFolder,
    CreateNew,
    WriteNew,
    SyncNew,
    CloseNew,
    SyncNewFolder,
    MakeVersion,      // the folder that keeps the book as it was
    KeepInVersion,    // one column file linked (or copied) into it
    CreateManifest,
    WriteManifest,
    SyncManifest,
    CloseManifest,
    SyncVersion,
    SyncVersions,
    CreateRecord,
    WriteRecord,
    SyncRecord,
    CloseRecord,
    SyncRecordFolder,  // the commit point
    PublishVersion,
    SyncVersionsAgain,
    Replace,
    RemoveColumn,      // Erase, or a restore of a version without that file
    SyncBookFolder,
    RemoveRecord,
    SyncRecordFolderAgain,
    RemoveNew,         // undoing a change that was not committed
    DiscardVersion,
    DropVersion,       // pruning the history, after the change
};

// Called before every step with the path it works on. A non-zero result is
// taken as that step failing with that error code, and the step is not run.
using StepHook = std::function<int(SaveStep step, const QString &path)>;

// Runs the steps of a change through the hook, so that tests can fail or
// stop a change at any of them.
class StepRunner {
public:
    explicit StepRunner(StepHook hook = {}) : hook_(std::move(hook)) {}

    int run(SaveStep step, const QString &path, const std::function<int()> &call) const;
    // The four steps from firstStep on: create, write, sync and close.
    int writeSynced(const QString &path, int mode, QByteArrayView bytes, SaveStep firstStep) const;
    int syncFolder(SaveStep step, const QString &folder) const;

private:
    StepHook hook_;
};

}  // namespace orinote
