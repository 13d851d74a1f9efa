#pragma once

#include "controlsoff.h"

#include <QDialog>
#include <QPointer>

namespace orinote {

// A window opened modal over its owner that has neither a default nor a
// cancel button, so Enter and Esc click nothing and do not close it, and that
// opens in the middle of the screen rather than over its owner.
// While it is shown, the owner's controls are disabled: modality alone stops
// the keyboard and the mouse, but not a screen reader's or a voice control's
// actions, and they would hear the blocked controls as usable.
class PlainDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlainDialog(QWidget *owner);
    ~PlainDialog() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void blockOwner();
    void releaseOwner();

    ControlsOff blocked_;
    QPointer<QWidget> ownerFocus_;
};

}  // namespace orinote
