#pragma once

#include "bookcolumn.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace orinote::bench {

// A column of `rows` mixed ASCII and Japanese values of about 20 bytes each
// in code page 932, different for every column.
QStringList SampleColumn(int column, int rows);

// Writes a book's column files, each holding SampleColumn's values, into dir.
// Returns the book's text size in UTF-16 bytes.
qint64 WriteSampleBook(const QDir &dir, const ColumnTable &columns, int rows);

// One pass of glibc's iconv over bytes, into UTF-16 or out of it, skipping a
// byte it cannot take, into room bytes at most: the reference the targets
// are set against.
QByteArray IconvPass(const char *to, const char *from, const QByteArray &bytes, qsizetype room);

}  // namespace orinote::bench
