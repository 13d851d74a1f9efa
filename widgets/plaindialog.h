#pragma once

#include <QDialog>

namespace orinote {

// A window opened modal over its owner that has neither a default nor a
// cancel button, so Enter and Esc click nothing and do not close it, and that
// opens in the middle of the screen rather than over its owner.
class PlainDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlainDialog(QWidget *owner);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace orinote
