#include "helpwindow.h"

namespace orinote {

HelpWindow::HelpWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ヘルプ"));
    setFixedSize(487, 481);
}

}  // namespace orinote
