/*
 * Maps each bar picture to its SVG in Qt's resource system, and renders fixed-size drawings into
 * pixmaps for a given pixel ratio. Picture keeps only its last rendering, so it redraws only when
 * the ratio changes.
 */
#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orinote {
namespace {

QString BarResource(BarPicture picture)
{
    switch (picture) {
    case BarPicture::Load: return QStringLiteral(":/icons/load.svg");
    case BarPicture::Register: return QStringLiteral(":/icons/register.svg");
    case BarPicture::Save: return QStringLiteral(":/icons/save.svg");
    case BarPicture::Erase: return QStringLiteral(":/icons/erase.svg");
    case BarPicture::Clear: return QStringLiteral(":/icons/clear.svg");
    case BarPicture::Help: return QStringLiteral(":/icons/help.svg");
    case BarPicture::Exit: return QStringLiteral(":/icons/exit.svg");
    case BarPicture::Second: return QStringLiteral(":/icons/second.svg");
    }
    return {};
}

}  // namespace

// Qt's SVG icon engine (from the SVG module's plugin) renders each size and
// ratio from the drawing itself.
QIcon BarIcon(BarPicture picture)
{
    return QIcon(BarResource(picture));
}

QIcon AppIcon()
{
    return QIcon(QStringLiteral(":/icons/app.svg"));
}

QIcon HelpWindowIcon()
{
    return QIcon(QStringLiteral(":/icons/help.svg"));
}

Picture::Picture(QString resource, QSize size) : resource_(std::move(resource)), size_(size) {}

const QPixmap &Picture::forRatio(qreal ratio)
{
    // Only one ratio is kept, so a window that moves back and forth between two scales renders
    // again each time.
    if (!rendered_.isNull() && rendered_.devicePixelRatio() == ratio)
        return rendered_;
    // The pixmap is sized in device pixels: 229 x 238 at ratio 1.5 gives 344 x 357.
    QPixmap pixmap(qRound(size_.width() * ratio), qRound(size_.height() * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The painter works in logical units on a pixmap that carries its ratio, so drawing into size_
    // fills the whole pixmap.
    QSvgRenderer(resource_).render(&painter, QRectF(QPointF(0, 0), size_));
    // The painter is ended before the pixmap is copied into rendered_.
    painter.end();
    rendered_ = pixmap;
    return rendered_;
}

Picture KeyboardPicture()
{
    return {QStringLiteral(":/pictures/keyboard.svg"), QSize(229, 238)};
}

Picture SplashPicture()
{
    return {QStringLiteral(":/pictures/splash.svg"), QSize(320, 300)};
}

}  // namespace orinote
