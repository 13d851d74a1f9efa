#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace orinote::bookcli {

// What a CSV reader hands over, in file order. Row counts every record and
// every blank line from 1, as a spreadsheet numbers its rows. Returning false
// stops the reading.
class CsvVisitor {
public:
    virtual ~CsvVisitor() = default;
    // A field's text in parts, in order: none for an empty field, one for most,
    // more for a long one or one with doubled quotes. A part holds whole
    // characters and is valid only during the call.
    virtual bool fieldPart(QStringView part, qsizetype row) = 0;
    virtual bool fieldEnd(qsizetype row) = 0;
    virtual bool recordEnd(qsizetype row) = 0;
};

enum class CsvOutcome { Complete, Malformed, Stopped };

struct CsvRead {
    CsvOutcome outcome = CsvOutcome::Complete;
    qsizetype row = 0;  // where it was malformed
};

// Reads strict RFC 4180 CSV from valid UTF-8: records end in CR LF, LF or CR;
// a quoted field may hold any of them; spaces around a field are part of it;
// a quote inside an unquoted field, anything but a comma or a line end after
// a closing quote, and a quote left open are malformed. Blank lines are
// skipped but counted.
// No field is ever held whole, so a value of any length costs no more than
// its parts. Every few megabytes, consumed is told where the bytes still to
// be read begin: none before that point is looked at again.
CsvRead ReadCsv(QByteArrayView utf8, CsvVisitor &visitor,
                const std::function<void(const char *)> &consumed = {});

}  // namespace orinote::bookcli
