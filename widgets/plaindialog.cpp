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
    if (!owner || !blocked_.empty())
        return;
    ownerFocus_ = owner->focusWidget();
    // Only what is enabled now: a control disabled before stays so after.
    // Labels and pictures do nothing, and keep their look.
    for (QWidget *const control : owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || !control->isEnabled() || qobject_cast<QLabel *>(control))
            continue;
        control->setEnabled(false);
        blocked_.emplace_back(control);
    }
}

void PlainDialog::releaseOwner()
{
    for (const QPointer<QWidget> &control : blocked_)
        if (control)
            control->setEnabled(true);
    blocked_.clear();
    if (ownerFocus_)
        ownerFocus_->setFocus();
    ownerFocus_.clear();
}

}  // namespace orinote
