#pragma once

#include "book.h"
#include "bookcolumn.h"
#include "csvreader.h"
#include "inputtext.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace orinote::bookcli {

// The rows of a CSV file that go into a book, every one of them checked.
struct ImportRows {
    CsvTable table;
    qsizetype firstRecord = 0;  // 1 when the file starts with the book's headings
    InputEncoding encoding = InputEncoding::Utf8;

    qsizetype count() const { return static_cast<qsizetype>(table.records.size()) - firstRecord; }
};

// Why a file cannot be imported, naming the file, its row and column.
struct ImportRefusal {
    QString message;
};

// Reads a CSV file's bytes for a book: columns by position, a first row equal
// to the headings skipped. Refuses the whole file for a row with more fields
// than the book has columns or a character the column files cannot store.
std::variant<ImportRows, ImportRefusal> ReadImportRows(const QByteArray &bytes, const QString &fileName,
                                                       InputEncoding encoding, const BookDescription &book);

// Appends the rows to the end of a book whose columns are all the same
// length; a row with fewer fields gets empty values for the rest.
void AppendImportRows(Book &book, const ImportRows &rows);

}  // namespace orinote::bookcli
