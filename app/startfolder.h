#pragma once

#include "commandline.h"

#include <QString>

#include <functional>

namespace orinote {

// "Orinote" in the user's documents folder (XDG_DOCUMENTS_DIR, so
// ~/ドキュメント/Orinote on a Japanese desktop); empty when there is none.
QString DocumentsBookFolder();

// Makes the chosen folder the working directory, where the books, the lock
// and the kept versions live; the documents folder's Orinote is made on first
// start. Returns false, having told why, when the folder cannot be used.
bool EnterStartFolder(const StartFolder &folder, const std::function<void(const QString &message)> &tell);

// On standard error for a terminal, and in a box for a start from the menu.
void ShowStartFolderProblem(const QString &message);

}  // namespace orinote
