#pragma once

#include "mainwindow.h"

namespace orinote {

// Help and Second open a fresh window each time, modal over the main window,
// without waiting for it to close.
MainWindow::Navigation AppNavigation();

}  // namespace orinote
