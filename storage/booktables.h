#pragma once

#include "bookcolumn.h"

#include <vector>

namespace orinote {

// The main window's book: name, two e-mail addresses, URL, three free fields.
const BookDescription &MainBook();

// The SecondStage book: date, time, then five title/content pairs.
const BookDescription &SecondStageBook();

// Both books, the main book first.
const std::vector<const BookDescription *> &AllBooks();

inline const ColumnTable &MainBookColumns()
{
    return MainBook().columns;
}

inline const ColumnTable &SecondStageColumns()
{
    return SecondStageBook().columns;
}

}  // namespace orinote
