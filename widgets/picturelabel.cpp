#include "picturelabel.h"

namespace orinote {

PictureLabel::PictureLabel(QWidget *parent, Picture picture)
    : QLabel(parent), picture_(std::move(picture))
{
    setPixmap(picture_.forRatio(1.0));
}

void PictureLabel::paintEvent(QPaintEvent *event)
{
    // Qt 6.4 sends no event when a window's pixel ratio changes (another
    // screen, another scale), but it always repaints it then.
    const qreal ratio = devicePixelRatioF();
    if (pixmap().devicePixelRatio() != ratio)
        setPixmap(picture_.forRatio(ratio));
    QLabel::paintEvent(event);
}

}  // namespace orinote
