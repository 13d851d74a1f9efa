#pragma once

#include "bookcolumn.h"
#include "bookprogress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orinote {

// What one column file held: enough to tell that a kept file is still the
// one that was kept.
struct FileSummary {
    bool present = false;
    qint64 rows = 0;  // lines as the reader counts them
    qint64 bytes = 0;
    quint32 crc = 0;  // CRC-32 of the bytes

    bool operator==(const FileSummary &) const = default;
};

FileSummary Summarize(QByteArrayView bytes);

namespace sys {
class File;
}
// The same of an open file, read to its end a piece at a time, so that a
// file of any size is summed up in little memory; same tells whether its
// bytes are exactly those of compare. progress gets the bytes as they are
// read, and a stop there ends the reading with ECANCELED.
int SummarizeFile(const sys::File &file, FileSummary &out, QByteArrayView compare = {}, bool *same = nullptr,
                  BookProgress *progress = nullptr);

enum class ChangeKind { Save, Erase, Restore };

QString ChangeKindName(ChangeKind kind);

// The description of one kept version of a book, written beside its files
// in the same commit that keeps them.
struct Manifest {
    QDateTime saved;  // when the book in it was written (its newest file)
    QDateTime kept;   // when a change replaced it
    ChangeKind keptBy = ChangeKind::Save;
    std::vector<FileSummary> files;  // one per column, in column order
};

QByteArray FormatManifest(const Manifest &manifest, const ColumnTable &columns);
// Nothing unless the bytes are a whole manifest naming exactly these columns.
std::optional<Manifest> ParseManifest(QByteArrayView bytes, const ColumnTable &columns);

}  // namespace orinote
