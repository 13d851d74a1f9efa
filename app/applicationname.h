#pragma once

namespace orinote {

// How the program names itself to the desktop and to assistive tools:
// オリノート, and the menu entry orinote.desktop. The program's file names,
// objectNames and settings keep the plain name.
void NameApplication();

}  // namespace orinote
