#pragma once

#include "console.h"
#include "options.h"

namespace orinote::bookcli {

// Writes one book in the chosen format to the output file or to console.out.
int RunExport(const Options &options, const Console &console);

}  // namespace orinote::bookcli
