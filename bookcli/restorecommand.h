#pragma once

#include "console.h"
#include "options.h"

namespace orinote::bookcli {

// Brings back a version kept by a save, import, Erase or restore, under the
// folder lock and through the same atomic commit as a save.
int RunRestore(const Options &options, const Console &console);

}  // namespace orinote::bookcli
