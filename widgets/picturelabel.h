#pragma once

#include "pictures.h"

#include <QLabel>

namespace orinote {

// A static picture on a window, kept sharp at the pixel ratio of the screen
// it is on.
class PictureLabel : public QLabel {
    Q_OBJECT
public:
    PictureLabel(QWidget *parent, Picture picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture picture_;
};

}  // namespace orinote
