#pragma once

#include "book.h"
#include "columnfile.h"

#include <QString>

#include <functional>

class QWidget;

namespace orinote {

// The Japanese messages the book windows show when a file operation or a
// register cannot be done.
QString SaveFailedMessage(const FileError &error);
QString UnstorableMessage(const QString &fieldName, const QString &character);
QString EraseFailedMessage(const FileError &error);
QString TooLargeMessage(const TooLargeFile &file);

void ShowSaveFailed(QWidget *parent, const FileError &error);
void ShowUnstorable(QWidget *parent, const QString &fieldName, const QString &character);
void ShowEraseFailed(QWidget *parent, const FileError &error);
void ShowTooLarge(QWidget *parent, const TooLargeFile &file);

// How a book window tells the user; tests replace these to watch without a
// modal box.
struct BookMessages {
    std::function<void(QWidget *parent, const FileError &error)> saveFailed = ShowSaveFailed;
    std::function<void(QWidget *parent, const QString &field, const QString &character)> unstorable =
        ShowUnstorable;
    std::function<void(QWidget *parent, const FileError &error)> eraseFailed = ShowEraseFailed;
    std::function<void(QWidget *parent, const TooLargeFile &file)> tooLarge = ShowTooLarge;
};

}  // namespace orinote
