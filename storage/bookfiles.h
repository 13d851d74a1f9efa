#pragma once

#include "bookcolumn.h"
#include "columnfile.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orinote {

// The steps a save takes on disk, in order. A save is committed once its
// record is on disk (SyncRecordFolder); from then on it is finished, by the
// save itself or by the recovery that runs before the next use of the book.
enum class SaveStep {
    MakeFolder,
    CreateNew,  // these four, and the four of the record, stay in this order
    WriteNew,
    SyncNew,
    CloseNew,
    SyncNewFolder,
    CreateRecord,
    WriteRecord,
    SyncRecord,
    CloseRecord,
    SyncRecordFolder,
    RemovePrevious,
    KeepPrevious,
    SyncPreviousFolder,
    Replace,
    SyncBookFolder,
    RemoveRecord,
    SyncRecordFolderAgain,
    RemoveNew,  // undoing a save that was not committed
    RemoveFirst,
};

// Called before every step with the path it works on. A non-zero result is
// taken as that step failing with that error code, and the step is not run.
using StepHook = std::function<int(SaveStep step, const QString &path)>;

// The hidden folder inside a book folder that holds the commit records and,
// in "previous", the version each column file had before it was last
// replaced or erased.
inline QString HiddenFolderName()
{
    return QStringLiteral(".orinote");
}

// The column files of one book in one folder, changed only all together.
//
// A save writes every new column file beside the file it replaces (a hidden
// ".NAME.orinote-new") and syncs it, then writes and syncs a record naming
// the files (".orinote/FIRST.commit") and syncs its folder: that is the
// commit. Then each replaced file is linked into .orinote/previous, and each
// new file is renamed over its column file; the folders are synced and the
// record removed. Recovery finishes a save whose record is whole and undoes
// any other.
class BookFiles {
public:
    BookFiles(const ColumnTable &columns, const QDir &folder, StepHook hook = {});

    // Finishes a committed save, or removes what an uncommitted one left.
    std::optional<FileError> recover() const;
    bool hasUnfinishedSave() const;

    // Replaces every column file k by bytesOf(k), all or nothing.
    std::optional<FileError> replace(const std::function<QByteArray(int column)> &bytesOf) const;

    // Keeps every column file as its previous version, then removes the first.
    std::optional<FileError> eraseFirst() const;

    // Puts the previous versions back in place, all or nothing; the files
    // they replace become the previous versions. restored gets their names.
    std::optional<FileError> restorePrevious(QStringList *restored = nullptr) const;

    QString columnPath(int column) const;
    QString previousPath(int column) const;
    QString recordPath() const;

private:
    class Steps;
    std::optional<FileError> commit(const std::vector<int> &columns,
                                    const std::function<int(int column, QByteArray &bytes)> &bytesOf) const;
    std::optional<FileError> finish(const std::vector<int> &columns) const;
    std::optional<FileError> undo() const;
    // The columns a whole record names; nothing if there is none or it is torn.
    std::optional<std::vector<int>> readRecord(int *error = nullptr) const;
    std::optional<FileError> makeFolders() const;
    std::optional<FileError> keepPrevious(int column, const QString &current) const;
    std::optional<FileError> checkReplaceable(int column, int &mode) const;
    std::optional<FileError> syncFolder(SaveStep step, const QString &folder, bool committed) const;
    FileError errorAt(const QString &path, int code, bool committed = false) const;
    int run(SaveStep step, const QString &path, const std::function<int()> &call) const;
    // Creates, writes, syncs and closes path, each as its own step.
    int writeSynced(const QString &path, int mode, QByteArrayView bytes, SaveStep firstStep) const;

    const ColumnTable &columns_;
    QDir folder_;
    StepHook hook_;
};

// Where a column file's bytes really go: the file itself, or what its
// symlink points to.
QString ColumnDestination(const QString &path);
// The hidden file beside destination where its new version waits for the commit.
QString NewVersionPath(const QString &destination);

std::optional<FileError> RecoverBook(const ColumnTable &columns, const QDir &dir);
bool HasUnfinishedSave(const ColumnTable &columns, const QDir &dir);
std::optional<FileError> RestorePrevious(const ColumnTable &columns, const QDir &dir, QStringList *restored);

}  // namespace orinote
