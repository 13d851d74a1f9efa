#pragma once

#include "bookprogress.h"
#include "columnfile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orinote {

// What reading a book's column files would take, against the memory this
// process can still have.
struct MemoryFit {
    // The largest file, when the files cannot fit: nothing should be read.
    std::optional<int> tooLarge;
    qint64 tooLargeBytes = 0;
    // What each file holds, counted while deciding; empty for a file that
    // could not be opened, and for all when refused by size alone.
    std::vector<std::optional<ColumnSize>> sizes;
};

// The bytes a column of this size takes in a ColumnModel.
qint64 MemoryFor(const ColumnSize &size);

// A file far larger than memory is refused from its size alone, at once;
// otherwise each file is counted, which reads it but keeps nothing.
// progress gets the bytes counted; a stop there ends the counting.
MemoryFit CheckMemoryFit(const QStringList &paths, BookProgress *progress = nullptr);

// A file size as a person reads it: "2.0 GB", "512.0 MB", "10.0 KB", "100 バイト".
QString SizeText(qint64 bytes);

}  // namespace orinote
