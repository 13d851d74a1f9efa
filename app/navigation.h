#pragma once

#include "mainwindow.h"

namespace orinote {

// Help and Second open a fresh window each time, modal over the main window.
MainWindow::Navigation AppNavigation();

}  // namespace orinote
