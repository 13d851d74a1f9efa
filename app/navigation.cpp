#include "navigation.h"

#include "helpwindow.h"
#include "secondstagewindow.h"

namespace orinote {
namespace {

// Shows the window modal over its owner and returns at once, so whoever
// pressed the button (a screen reader's action included) gets its answer
// now; the window is destroyed when it closes.
void OpenOver(QDialog *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace

MainWindow::Navigation AppNavigation()
{
    return {
        [](QWidget *owner) { OpenOver(new HelpWindow(owner)); },
        [](QWidget *owner) { OpenOver(new SecondStageWindow(owner)); },
    };
}

}  // namespace orinote
