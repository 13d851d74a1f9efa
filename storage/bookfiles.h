#pragma once

#include "bookcolumn.h"
#include "bookprogress.h"
#include "bytesink.h"
#include "columnfile.h"
#include "hiddenfolder.h"
#include "manifest.h"
#include "savesteps.h"
#include "versionstore.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orinote {

struct CommitRecord;

// The column files of one book in one folder, changed only all together,
// each change keeping the book as it was as one whole version.
//
// A change writes every new column file beside the file it replaces (a
// hidden ".NAME.orinote-new") and syncs it; links the current files into a
// new version folder with their manifest and syncs that; then writes and
// syncs a record naming all of it (".orinote/FIRST.commit"): that is the
// commit. Then the version is published, each new file renamed over its
// column file, any file the change removes unlinked, the folders synced and
// the record removed. Recovery finishes a change whose record is whole and
// undoes any other.
class BookFiles {
public:
    BookFiles(const ColumnTable &columns, const QDir &folder, StepHook hook = {});

    // Lets a change report the bytes of each column it has dealt with (its
    // new bytes, or for a column it keeps the bytes read for the version), and
    // stop before its commit point when asked: it then undoes what it staged
    // and fails with ECANCELED. Past the commit point it marks progress
    // committed and finishes.
    void setProgress(BookProgress *progress) { progress_ = progress; }

    // Finishes a committed change, or removes what an uncommitted one left.
    std::optional<FileError> recover() const;
    bool hasUnfinishedSave() const;

    // Makes column k's bytes, a piece at a time, into sink; returns what
    // sink returned if that stopped it, or its own error.
    using ColumnBytes = std::function<int(int column, const ByteSink &sink)>;

    // Replaces every column file k by bytesOf(k), all or nothing. Files
    // whose bytes would not change are left as they are; when none would,
    // nothing is written and no version is kept.
    std::optional<FileError> replace(const ColumnBytes &bytesOf) const;

    // Removes the first column's file, keeping the whole book as a version.
    std::optional<FileError> eraseFirst() const;

    // Brings version number back (0: the newest), all or nothing, after
    // checking its files against its manifest; the book it replaces becomes
    // a version too. restored gets the number brought back.
    std::optional<FileError> restore(int number, int *restored = nullptr) const;

    std::vector<KeptVersion> versions() const;

    QString columnPath(int column) const;
    QString recordPath() const;
    VersionStore store() const { return VersionStore(columns_, folder_, steps_); }

private:
    struct Change {
        ChangeKind kind = ChangeKind::Save;
        std::vector<int> replace;
        std::vector<int> remove;
        ColumnBytes bytesOf;
    };
    std::optional<FileError> commit(const Change &change) const;
    std::optional<FileError> finish(const CommitRecord &record) const;
    std::optional<FileError> undo() const;
    std::optional<FileError> makeFolder(const QString &path) const;
    std::optional<FileError> checkReplaceable(int column, int &mode) const;
    std::optional<FileError> syncFolder(SaveStep step, const QString &folder, bool committed) const;
    FileError errorAt(const QString &path, int code, bool committed = false) const;
    bool hiddenFolderIsOurs() const;

    const ColumnTable &columns_;
    QDir folder_;
    StepRunner steps_;
    BookProgress *progress_ = nullptr;
};

// Where a column file's bytes really go: the file itself, or what its
// symlink points to.
QString ColumnDestination(const QString &path);
// The hidden file beside destination where its new version waits for the commit.
QString NewVersionPath(const QString &destination);

std::optional<FileError> RecoverBook(const ColumnTable &columns, const QDir &dir);
bool HasUnfinishedSave(const ColumnTable &columns, const QDir &dir);

}  // namespace orinote
