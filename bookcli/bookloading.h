#pragma once

#include "book.h"

#include <QStringList>

namespace orinote::bookcli {

enum class BookState {
    Whole,    // every file read, every column the same length
    Absent,   // no first file: a new book, or one that was erased
    Damaged,     // read, but not whole; problems says what
    Unreadable,  // nothing could be read; problems says why
};

struct LoadedBook {
    BookState state = BookState::Whole;
    QStringList problems;  // one Japanese sentence each
};

// Loads the book as the window does, finishing or undoing a save a crash
// interrupted: only for a program that holds the folder.
LoadedBook LoadBook(Book &book);

// Reads the book as it is stored, touching no file, for a program that does
// not hold the folder: a read that a save overlapped is done again, and
// refused while a save stays unfinished.
LoadedBook ReadStoredBook(Book &book);

}  // namespace orinote::bookcli
