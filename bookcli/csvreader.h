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
    // value is valid only during the call.
    virtual bool field(QStringView value, qsizetype row) = 0;
    virtual bool recordEnd(qsizetype row) = 0;
};

enum class CsvOutcome { Complete, Malformed, Stopped };

struct CsvRead {
    CsvOutcome outcome = CsvOutcome::Complete;
    qsizetype row = 0;  // where it was malformed
};

// Reads RFC 4180 CSV from valid UTF-8 (libcsv, strict): records end in CR LF,
// LF or CR; a quoted field may hold any of them; spaces around a field are
// part of it. Blank lines are skipped but counted.
// Every few megabytes, consumed is told where the bytes still to be read
// begin: none before that point is looked at again.
CsvRead ReadCsv(QByteArrayView utf8, CsvVisitor &visitor,
                const std::function<void(const char *)> &consumed = {});

}  // namespace orinote::bookcli
