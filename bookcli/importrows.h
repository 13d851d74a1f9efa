#pragma once

#include "book.h"
#include "bookcolumn.h"
#include "columnmodel.h"
#include "inputtext.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace orinote::bookcli {

// The rows of a CSV file that go into a book, every one of them checked, as
// one set of values per column.
struct ImportRows {
    std::vector<ColumnModel::Builder> columns;
    qsizetype count = 0;
    InputEncoding encoding = InputEncoding::Utf8;
};

// Why a file cannot be imported, naming the file, its row and column.
struct ImportRefusal {
    QString message;
};

// Reads a CSV file's bytes for a book: columns by position, a first row equal
// to the headings skipped, missing fields empty. Refuses the whole file at the
// first row with more fields than the book has columns or the first character
// the column files cannot store.
std::variant<ImportRows, ImportRefusal> ReadImportRows(QByteArray bytes, const QString &fileName,
                                                       InputEncoding encoding, const BookDescription &book);

// Appends the rows to the end of a book whose columns are all the same length.
void AppendImportRows(Book &book, ImportRows &&rows);

}  // namespace orinote::bookcli
