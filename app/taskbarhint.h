#pragma once

class QWidget;

namespace orinote {

// Asks an X11 window manager to show the window in neither the taskbar nor
// the pager (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER). Call before the
// window is first shown. Does nothing on other window systems.
void KeepOutOfTaskbar(QWidget *window);

}  // namespace orinote
