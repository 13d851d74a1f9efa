#pragma once

namespace orinote {

// Ties the windows to the menu entry orinote.desktop, which names the program
// オリノート. No application display name: Qt would append it to every title.
void NameApplication();

}  // namespace orinote
