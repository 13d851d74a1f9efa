#pragma once

#include "book.h"
#include "bookcolumn.h"
#include "columnmodel.h"
#include "inputtext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace orinote::bookcli {

// Characters of one kind that code page 932 stores as a neighbour (〜 as ～):
// stored so, and told.
struct Substitution {
    char16_t from;
    char16_t to;
    qsizetype count;
    qsizetype firstRow;
    qsizetype firstColumn;  // from 0
};

// The rows of a CSV file that go into a book, every one of them checked, as
// one set of values per column.
struct ImportRows {
    std::vector<ColumnModel::Builder> columns;
    qsizetype count = 0;
    InputEncoding encoding = InputEncoding::Utf8;
    std::vector<Substitution> substitutions;  // in the order they first appear
};

// Why a file cannot be imported, naming the file, its row and column.
struct ImportRefusal {
    QString message;
};

// Reads a CSV file's text for a book: columns by position, a first row equal
// to the headings skipped, missing fields empty. Refuses the whole file at the
// first row with more fields than the book has columns, or the first character
// the column files cannot store or that is a control character other than
// tab and line breaks.
std::variant<ImportRows, ImportRefusal> ReadImportRows(const DecodedInput &input, const QString &fileName,
                                                       const BookDescription &book);

// The notice for characters stored as neighbours, one line per kind; empty
// when there are none.
QStringList SubstitutionNotice(const std::vector<Substitution> &substitutions, const BookDescription &book);

// Appends the rows to the end of a book whose columns are all the same length.
void AppendImportRows(Book &book, ImportRows &&rows);

}  // namespace orinote::bookcli
