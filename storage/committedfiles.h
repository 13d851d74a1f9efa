#pragma once

#include "bookcolumn.h"
#include "columnfile.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace orinote {

// Where each column's bytes are in the book as its last commit left it: the
// column file, or the new file a committed but unfinished change still has
// to rename over it. Found without writing anything, for a reader that does
// not hold the folder and so may not finish that change itself.
struct CommittedFiles {
    std::vector<QString> paths;  // one per column; empty: the change removes its file
    QString recordPath;          // the change's record, to see whether it moved on
};

// Nothing, with error set, when a record is there but cannot be read.
std::optional<CommittedFiles> FindCommittedFiles(const ColumnTable &columns, const QDir &folder,
                                                 FileError *error);

}  // namespace orinote
