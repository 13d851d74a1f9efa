#pragma once

#include "book.h"
#include "console.h"

#include <QString>

namespace orinote::bookcli {

// The main book as a folder of cards, one UID.vcf per row, the layout address
// books such as khard and vdirsyncer read. The folder is made if it is
// missing; a card whose file already holds the same bytes is left as it is,
// any other is replaced whole and synced like an -o file; other files in the
// folder are left alone. Returns the exit code.
int ExportToVdir(const Book &book, const QString &folder, const Console &console);

}  // namespace orinote::bookcli
