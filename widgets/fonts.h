#pragma once

namespace orinote {

// The user-interface font (a Japanese face with a 12 px line) and the stand-ins
// for faces the windows ask for by name but Linux rarely has.
void InstallApplicationFonts();

}  // namespace orinote
