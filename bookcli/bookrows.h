#pragma once

#include "book.h"
#include "cp932.h"

#include <QStringView>

#include <algorithm>

namespace orinote::bookcli {

// A book read as rows: as many rows as its first column holds, like a save,
// and a shorter column's missing values read as empty ones.
inline qsizetype RowCount(const Book &book)
{
    return book.model(0)->size();
}

inline QStringView Cell(const Book &book, qsizetype row, int column)
{
    const ColumnModel &values = *book.model(column);
    return row < values.size() ? values.at(row) : QStringView();
}

// A cell as a person reads it (VisibleText). scratch holds it when it differs
// from the stored value, so that a plain cell costs no copy.
inline QStringView ShownCell(const Book &book, qsizetype row, int column, QString &scratch)
{
    const QStringView stored = Cell(book, row, column);
    if (std::none_of(stored.begin(), stored.end(), [](QChar c) { return c.isSurrogate(); }))
        return stored;
    scratch = VisibleText(stored);
    return scratch;
}

}  // namespace orinote::bookcli
