#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace orinote {

// The hidden folder inside a book folder where the program keeps its lock,
// the records of changes under way and the book's earlier versions. Only the
// program writes there, so whatever it finds there that it did not make (a
// symlink, a FIFO, a file where a folder belongs) is never followed or
// opened: it is moved aside at start, and refused while running.
inline QString HiddenFolderName()
{
    return QStringLiteral(".orinote");
}

inline QString HiddenPath(const QDir &bookFolder, const QString &relative = QString())
{
    const QString hidden = bookFolder.filePath(HiddenFolderName());
    return relative.isEmpty() ? hidden : hidden + QLatin1Char('/') + relative;
}

// Whether path is a real folder or nothing at all, never following a
// symlink there: 0, sys::kNotOurs, or the system's error code.
int CheckOwnFolder(const QString &path);

// Renames whatever is at path to a free name beside it
// ("NAME.moved-DATE-TIME"), never replacing anything, and says so in notes.
// Nothing is ever deleted.
int MoveAside(const QString &path, QStringList *notes);

// Makes path a real folder: a missing one is made and its parent synced;
// anything else there is moved aside first.
int EnsureOwnFolder(const QString &path, QStringList *notes);

// At start, holding the folder: moves aside whatever in the hidden folder is
// not of the kind the program makes there (the history's folders, a record
// that is not a regular file).
int CheckHiddenFolder(const QDir &bookFolder, QStringList *notes);

}  // namespace orinote
