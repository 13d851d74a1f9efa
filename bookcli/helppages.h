#pragma once

#include "options.h"

#include <QString>

namespace orinote::bookcli {

// One command's own page: what `orinote-book help COMMAND` and
// `COMMAND --help` show. Command::Help gives the general page.
QString CommandHelpText(Command command);

// What --version prints.
QString VersionText();

}  // namespace orinote::bookcli
