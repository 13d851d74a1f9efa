#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace orinote::bookcli {

// One record of a CSV file and where it stands: row counts every record and
// every blank line from 1, as a spreadsheet numbers its rows.
struct CsvRecord {
    qsizetype firstField = 0;
    qsizetype fieldCount = 0;
    qsizetype row = 0;
};

// Every field of a file, kept as one text with the start of each field.
struct CsvTable {
    QString text;
    std::vector<qsizetype> fieldStarts{0};  // one more than there are fields
    std::vector<CsvRecord> records;

    QStringView field(qsizetype index) const
    {
        const auto i = static_cast<size_t>(index);
        return QStringView(text).sliced(fieldStarts[i], fieldStarts[i + 1] - fieldStarts[i]);
    }
    QStringList fields(const CsvRecord &record) const;
    // The record and column (from 0) of the field that holds text position at.
    std::pair<const CsvRecord *, qsizetype> fieldAt(qsizetype at) const;
};

struct CsvReadResult {
    CsvTable table;
    std::optional<qsizetype> malformedRow;  // set when the file is not CSV
};

// Reads RFC 4180 CSV from valid UTF-8 (libcsv, strict): records end in CR LF,
// LF or CR; a quoted field may hold any of them; spaces around a field are
// part of it. Blank lines are skipped but counted.
CsvReadResult ReadCsv(QByteArrayView utf8);

}  // namespace orinote::bookcli
