#include "navigation.h"

#include "helpwindow.h"
#include "secondstagewindow.h"

namespace orinote {

MainWindow::Navigation AppNavigation()
{
    return {
        [](QWidget *owner) {
            HelpWindow window(owner);
            window.exec();
        },
        [](QWidget *owner) {
            SecondStageWindow window(owner);
            window.exec();
        },
    };
}

}  // namespace orinote
