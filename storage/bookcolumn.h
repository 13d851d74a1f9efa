#pragma once

#include <QString>

#include <vector>

namespace orinote {

// One column of a book: the file that stores it, the label of its line in the
// converted text (empty where the book's converted text has no labels), and
// its heading, which names the column in exported and imported lists and in
// messages.
struct BookColumn {
    QString fileName;
    QString label;
    QString heading;
};

using ColumnTable = std::vector<BookColumn>;

// One book as a whole: how the command line and messages name it, and its columns.
struct BookDescription {
    QString id;           // "main", "second"
    QString displayName;  // in messages
    ColumnTable columns;
};

}  // namespace orinote
