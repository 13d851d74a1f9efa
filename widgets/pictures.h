#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace orinote {

// The bar-button pictures; a caption shows the same picture in every window.
enum class BarPicture { Load, Register, Save, Erase, Clear, Help, Exit, Second };

// Icons are drawn from their SVG at whatever size and pixel ratio they are
// shown at.
QIcon BarIcon(BarPicture picture);
QIcon AppIcon();         // three networked computers
QIcon HelpWindowIcon();  // speech balloon with a question mark

// One of our drawings at a fixed logical size. It is rendered from its SVG for
// the device pixel ratio it is painted at, so it stays sharp at any scale.
class Picture {
public:
    Picture(QString resource, QSize size);

    QSize size() const { return size_; }

    // The drawing for a pixel ratio; the pixmap carries that ratio, so it is
    // painted at the logical size. The last rendering is kept.
    const QPixmap &forRatio(qreal ratio);

private:
    QString resource_;
    QSize size_;
    QPixmap rendered_;
};

Picture KeyboardPicture();  // 229 x 238, white is transparent
Picture SplashPicture();    // 320 x 300

}  // namespace orinote
