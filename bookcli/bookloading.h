#pragma once

#include "book.h"

#include <QDir>
#include <QStringList>

#include <vector>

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
    std::vector<int> missing;  // columns whose file is not there while others are
    QStringList notes;         // what was done on the way, one Japanese sentence each
};

// Loads the book as the window does, finishing or undoing a save a crash
// interrupted: only for a program that holds the folder.
LoadedBook LoadBook(Book &book);

// Reads every column file that is there, a missing one leaving its column
// empty, for export. A program that holds the folder first finishes or undoes
// a save a crash interrupted, as the window does at start; any other reads
// the book as its last commit left it, touching no file, and reads again when
// a save overlapped the read.
LoadedBook ReadEveryColumn(Book &book, const ColumnTable &columns, const QDir &folder, bool holdsFolder);

}  // namespace orinote::bookcli
