#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "bytesink.h"
#include "bookprogress.h"
#include "columnmodel.h"
#include "cp932.h"

#include <functional>
#include <optional>

namespace orinote {

// A file error as the user should read it: which file, and the system's reason.
struct FileError {
    QString fileName;
    QString reason;
    int code = 0;            // the system's error code, where there is one
    bool committed = false;  // a save that failed after its commit point
};

// How a line read from a file differs from the written form "value" CR LF.
// The value read from such a line ends with these marks, in this order, so
// that writing it gives the same line back; a value from a written line has
// none, and a value that holds one anywhere but at its end loses it.
enum class LineMark : char32_t {
    NoOpeningQuote = kLineMarkBase + 1,
    NoClosingQuote,
    EndsWithLf,
    EndsWithCr,
    EndsWithNothing,  // kept only while its line is the last one written
};

// The bytes of a column file: one quoted line per value, CR LF after each,
// unless the value's line marks say otherwise. Exactly rowCount lines are
// produced: missing values are written empty, values past rowCount are left
// out. A line break inside a value becomes one space so that a value never
// spans two lines.
QByteArray EncodeColumn(const QStringList &values, qsizetype rowCount);
QByteArray EncodeColumn(const ColumnModel::Builder &values, qsizetype rowCount);
// The same bytes handed to sink a piece at a time; what sink returns
// other than 0 stops it and is returned.
int EncodeColumn(const ColumnModel::Builder &values, qsizetype rowCount, const ByteSink &sink);
inline QByteArray EncodeColumn(const QStringList &values)
{
    return EncodeColumn(values, values.size());
}

// The values of a column file's bytes, one per line; writing them gives the
// same bytes back.
QStringList DecodeColumn(QByteArrayView bytes);
// The same, with the bytes handed over pieceBytes at a time as a file is read.
QStringList DecodeColumn(QByteArrayView bytes, qsizetype pieceBytes);

// Writes a whole column file, replacing it only once every byte is on disk.
// A symlink at path is kept and the file it points to is replaced.
std::optional<FileError> WriteColumnFile(const QString &path, const QStringList &values);

enum class ReadStatus {
    Complete,
    NotOpened,  // neither step ran
    Failed,     // stopped inside the file; the values read so far were handed over
};

// What is about to be handed over, so that the caller can make room at once.
struct ColumnSize {
    qsizetype values = 0;
    qsizetype units = 0;  // UTF-16 units of all values together, at most
};

// Takes a column file's values as they are read, a piece at a time, so that
// no value and no file ever has to be held whole on the way.
class ColumnSink {
public:
    virtual ~ColumnSink() = default;
    // More of the value being read; a long value comes in several pieces.
    virtual void piece(QStringView units) = 0;
    // The value is whole; marks are its line marks' units, none for a line
    // as written.
    virtual void endValue(QStringView marks) = 0;
};

// Hands every value of the file to sink in order. A piece is only valid
// during its call.
ReadStatus ReadColumnValues(const QString &path, ColumnSink &sink);

// What ReadColumnValues would hand over, counted without keeping any of it:
// units as a ColumnModel::Builder stores them. Empty when the file cannot be
// opened; failed tells whether the count stopped inside it. progress gets
// the bytes as they are counted, and a stop there ends the count (failed).
std::optional<ColumnSize> MeasureColumnFile(const QString &path, bool *failed = nullptr,
                                            BookProgress *progress = nullptr);

// Opens the file, runs onOpen once, then hands every value to onValue in order.
// A value is only valid during its onValue call.
ReadStatus ReadColumnFile(const QString &path, const std::function<void(ColumnSize)> &onOpen,
                          const std::function<void(QStringView)> &onValue);

}  // namespace orinote
