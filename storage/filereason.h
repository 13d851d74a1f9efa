#pragma once

#include <QString>

namespace orinote {

// Why a file could not be used, as the user should read it: in Japanese for
// the causes a user meets and can act on, the system's own text otherwise.
QString FileReason(int error);

}  // namespace orinote
