#pragma once

#include "bookcolumn.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace orinote {

// What a committed change does: the columns whose new file replaces them,
// the columns whose file goes, and the version that keeps the book as it
// was (0: there was nothing to keep).
struct CommitRecord {
    int version = 0;
    std::vector<int> replace;
    std::vector<int> remove;
};

// A record is small; anything larger is not one of ours and is never read whole.
constexpr qsizetype kMaxRecordBytes = 4096;

QByteArray FormatRecord(const CommitRecord &record, const ColumnTable &columns);
// Nothing unless the bytes are a whole record naming only this book's own
// files, each once. Records of the first format (names to replace, no
// version) are still read, so that an older program's change is finished.
std::optional<CommitRecord> ParseRecord(QByteArrayView bytes, const ColumnTable &columns);

// Reads the record at path without following a symlink or blocking. error
// gets the system's error code when it cannot be read at all (a missing
// record is no error: nothing is returned).
std::optional<CommitRecord> ReadRecord(const QString &path, const ColumnTable &columns, int *error);

}  // namespace orinote
