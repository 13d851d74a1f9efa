#pragma once

#include <QString>

#include <vector>

namespace orinote {

// One column of a book: the file that stores it and, where the book's
// converted text labels its lines, that label.
struct BookColumn {
    QString fileName;
    QString label;
};

using ColumnTable = std::vector<BookColumn>;

}  // namespace orinote
