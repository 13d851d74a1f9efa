#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orinote {
namespace {

QPixmap Render(const QString &resource, QSize size)
{
    QSvgRenderer renderer(resource);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon IconFrom(const QString &resource)
{
    QIcon icon;
    for (const int side : {16, 32, 48})
        icon.addPixmap(Render(resource, QSize(side, side)));
    return icon;
}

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

QIcon BarIcon(BarPicture picture)
{
    return IconFrom(BarResource(picture));
}

QIcon AppIcon()
{
    return IconFrom(QStringLiteral(":/icons/app.svg"));
}

QIcon HelpWindowIcon()
{
    return IconFrom(QStringLiteral(":/icons/help.svg"));
}

QPixmap KeyboardPicture()
{
    return Render(QStringLiteral(":/pictures/keyboard.svg"), QSize(229, 238));
}

QPixmap SplashPicture()
{
    return Render(QStringLiteral(":/pictures/splash.svg"), QSize(320, 300));
}

}  // namespace orinote
