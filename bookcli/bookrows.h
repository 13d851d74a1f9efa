#pragma once

#include "book.h"

#include <QStringView>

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

}  // namespace orinote::bookcli
