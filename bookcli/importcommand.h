#pragma once

#include "console.h"
#include "options.h"

namespace orinote::bookcli {

// Appends a CSV file's rows to a book and saves it, or refuses the whole file
// before anything is written.
int RunImport(const Options &options, const Console &console);

}  // namespace orinote::bookcli
