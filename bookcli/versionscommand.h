#pragma once

#include "bookcolumn.h"
#include "console.h"
#include "options.h"
#include "versionstore.h"

namespace orinote::bookcli {

// One line for a kept version: its number, when its book was saved and
// replaced, by what, and its row counts.
QString DescribeVersion(const BookDescription &book, const KeptVersion &version);

// Lists the versions each book keeps, oldest first. Reads only.
int RunVersions(const Options &options, const Console &console);

}  // namespace orinote::bookcli
