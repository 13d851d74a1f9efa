#include "committedfiles.h"

#include "bookfiles.h"
#include "commitrecord.h"
#include "filereason.h"
#include "hiddenfolder.h"
#include "sysfile.h"

#include <QFileInfo>

namespace orinote {

std::optional<CommittedFiles> FindCommittedFiles(const ColumnTable &columns, const QDir &folder,
                                                 FileError *error)
{
    const BookFiles files(columns, folder);
    CommittedFiles committed;
    committed.recordPath = files.recordPath();
    for (int k = 0; k < static_cast<int>(columns.size()); ++k)
        committed.paths.push_back(files.columnPath(k));
    // As recovery reads it: a record only counts in a hidden folder of ours,
    // and without a whole record the files as they stand are the book.
    if (CheckOwnFolder(HiddenPath(folder)) != 0)
        return committed;
    int e = 0;
    const std::optional<CommitRecord> record = ReadRecord(committed.recordPath, columns, &e);
    if (e != 0) {
        *error = FileError{QFileInfo(committed.recordPath).fileName(), FileReason(e), e};
        return std::nullopt;
    }
    if (!record)
        return committed;
    for (const int k : record->replace) {
        // Gone once it has been renamed over its column file.
        const QString staged = NewVersionPath(ColumnDestination(committed.paths.at(static_cast<size_t>(k))));
        if (sys::Exists(staged))
            committed.paths.at(static_cast<size_t>(k)) = staged;
    }
    for (const int k : record->remove)
        committed.paths.at(static_cast<size_t>(k)).clear();
    return committed;
}

}  // namespace orinote
