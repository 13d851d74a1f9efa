#include "secondstagewindow.h"

namespace orinote {

SecondStageWindow::SecondStageWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Orinote Vre3.01　　SecondStage"));
    resize(651, 579);
}

}  // namespace orinote
