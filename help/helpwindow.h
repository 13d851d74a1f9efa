#pragma once

#include "plaindialog.h"
#include "helppages.h"
#include "pictures.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orinote {

// The help window Form2: created for one opening, shown modal over its owner.
class HelpWindow : public PlainDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPage(HelpPage page);

    Picture picture_;
    // Declared in tab order: the creation order is the focus order.
    QPushButton *const command1_;
    QLabel *const label1_;
    QLabel *const label2_;
    QLabel *const label3_;
    QPlainTextEdit *const text1_;
    QPushButton *const command2_;
    QPushButton *const command3_;
    QPushButton *const command4_;
    QLabel *const label4_;
};

}  // namespace orinote
