#pragma once

class QWidget;

namespace orinote {

// Keeps a top-level window as its layout has it, whatever the window manager
// makes of the hints Qt gives it:
// - whenever the program shows it, it is centred on its screen together with
//   its frame, and centred again once the window manager has framed it;
// - it does not stay in a state its title bar has no box for: maximised or
//   full screen without a maximise box, minimised without a minimise box.
//   Some window managers (openbox) ignore the hints that take those boxes away.
// A window without Qt::CustomizeWindowHint has every box.
void KeepFrameAsLaidOut(QWidget *window);

}  // namespace orinote
