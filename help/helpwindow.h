#pragma once

#include <QDialog>

namespace orinote {

// The help window Form2: created for one opening, shown modal over its owner.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner);
};

}  // namespace orinote
