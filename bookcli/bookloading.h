#pragma once

#include "book.h"

#include <QStringList>

namespace orinote::bookcli {

enum class BookState {
    Whole,    // every file read, every column the same length
    Absent,   // no first file: a new book, or one that was erased
    Damaged,  // anything else; problems says what
};

struct LoadedBook {
    BookState state = BookState::Whole;
    QStringList problems;  // one Japanese sentence each
};

// Loads the book as the window does, and says whether what it got is whole.
LoadedBook LoadBook(Book &book);

}  // namespace orinote::bookcli
