#pragma once

#include "console.h"
#include "options.h"

namespace orinote::bookcli {

// Brings back the previous versions kept by saves and Erase, under the
// folder lock and through the same atomic commit as a save.
int RunRestore(const Options &options, const Console &console);

}  // namespace orinote::bookcli
