#include "plaindialog.h"

#include "windowframe.h"

#include <QKeyEvent>
#include <QLabel>

namespace orinote {

PlainDialog::PlainDialog(QWidget *owner) : QDialog(owner)
{
    KeepFrameAsLaidOut(this);
}

// Destroyed while shown, the window gets no hide event of its own.
PlainDialog::~PlainDialog()
{
    releaseOwner();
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

void PlainDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        blockOwner();
}

void PlainDialog::hideEvent(QHideEvent *event)
{
    // A window the window manager minimised is still open.
    if (!event->spontaneous())
        releaseOwner();
    QDialog::hideEvent(event);
}

void PlainDialog::blockOwner()
{
    QWidget *const owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || blocked_.holdsAny())
        return;
    ownerFocus_ = owner->focusWidget();
    // Labels and pictures do nothing, and keep their look.
    QList<QWidget *> controls;
    for (QWidget *const control : owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow() && !qobject_cast<QLabel *>(control))
            controls.append(control);
    }
    blocked_.turnOff(controls);
}

void PlainDialog::releaseOwner()
{
    blocked_.turnBackOn();
    if (ownerFocus_)
        ownerFocus_->setFocus();
    ownerFocus_.clear();
}

}  // namespace orinote
