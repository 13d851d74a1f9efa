#pragma once

#include "console.h"
#include "options.h"

namespace orinote::bookcli {

// Shows, for each book with files in the folder, its files and row counts,
// whether the columns line up, every line with bytes code page 932 cannot
// read, and a leftover unfinished save. Succeeds only when every book is whole.
int RunCheck(const Options &options, const Console &console);

}  // namespace orinote::bookcli
