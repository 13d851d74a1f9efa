#include "plaindialog.h"

#include "windowframe.h"

#include <QKeyEvent>

namespace orinote {

PlainDialog::PlainDialog(QWidget *owner) : QDialog(owner)
{
    KeepFrameAsLaidOut(this);
}

void PlainDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace orinote
