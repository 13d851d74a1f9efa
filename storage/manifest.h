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

// Sums up bytes given a piece at a time. Lines end at CR LF, a lone CR or a
// lone LF; bytes after the last line end make one more line.
class Summing {
public:
    Summing();
    void add(QByteArrayView bytes);
    FileSummary finish() const;

private:
    unsigned long crc_;  // zlib's uLong
    qint64 size_ = 0;
    qint64 lines_ = 0;
    char last_ = 0;
    bool crBefore_ = false;
};

// Reads an open file once, a piece at a time, for its summary, while
// comparing it with bytes given a piece at a time, so that neither is ever
// held whole. progress, if any, gets the bytes as they are read, and a stop
// there ends the reading with ECANCELED.
class FileComparison {
public:
    explicit FileComparison(const sys::File &file, BookProgress *progress = nullptr);
    // The file's next bytes against these; a failed read is returned.
    int compare(QByteArrayView bytes);
    bool differs() const { return differs_; }
    // Reads the rest: the file's summary, and whether it held exactly the
    // bytes compared.
    int finish(FileSummary &out, bool &same);

private:
    int readSome(qsizetype most, qsizetype &got);

    const sys::File &file_;
    BookProgress *const progress_;
    Summing summing_;
    QByteArray buffer_;
    bool differs_ = false;
};

// The summary of an open file, read to its end a piece at a time.
int SummarizeFile(const sys::File &file, FileSummary &out);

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
