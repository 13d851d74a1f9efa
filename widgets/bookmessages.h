#pragma once

#include "columnfile.h"

#include <QString>

class QWidget;

namespace orinote {

// The Japanese messages the book windows show when a file operation or a
// register cannot be done.
QString SaveFailedMessage(const FileError &error);
QString UnstorableMessage(const QString &fieldName, const QString &character);

void ShowSaveFailed(QWidget *parent, const FileError &error);
void ShowUnstorable(QWidget *parent, const QString &fieldName, const QString &character);

}  // namespace orinote
