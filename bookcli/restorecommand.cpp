#include "restorecommand.h"

namespace orinote::bookcli {

int RunRestore(const Options &, const Console &console)
{
    // ORINOTE-LOCK: waits for the folder lock and RestorePrevious in the storage library.
    console.complain(QStringLiteral("restore はまだ使えません。"));
    return kFailure;
}

}  // namespace orinote::bookcli
