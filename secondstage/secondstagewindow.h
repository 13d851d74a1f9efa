#pragma once

#include <QDialog>

namespace orinote {

// The SecondStage window Form3: created for one opening, shown modal over its owner.
class SecondStageWindow : public QDialog {
    Q_OBJECT
public:
    explicit SecondStageWindow(QWidget *owner);
};

}  // namespace orinote
