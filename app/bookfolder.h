#pragma once

#include "folderlock.h"

#include <QDir>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace orinote {

// The message for a second start in a folder that a running Orinote holds.
QString FolderInUseMessage(const QString &folderPath);

// Takes the book folder for this run and finishes any save a crash left
// unfinished there. Returns nothing when another Orinote holds the folder;
// the user has then been told, and no file was touched. Whatever had to be
// set aside to take the folder is told through tellSetAside.
std::unique_ptr<FolderLock> TakeBookFolder(const QDir &folder,
                                           const std::function<void(const QString &message)> &tellInUse,
                                           const std::function<void(const QString &note)> &tellSetAside);

void ShowFolderInUse(const QString &message);
void ShowLockSetAside(const QString &note);

}  // namespace orinote
