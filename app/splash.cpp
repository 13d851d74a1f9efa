#include "splash.h"

#include "splashhold.h"
#include "taskbarhint.h"
#include "windowframe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QWindow>

namespace orinote {

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(SplashPicture())
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Form4"));
    setAccessibleName(QStringLiteral("Orinote Ver3.01"));
    setFixedSize(320, 301);
    KeepOutOfTaskbar(this);
    KeepFrameAsLaidOut(this);
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is one pixel row shorter than the window: that row shows
    // the system's window colour.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawPixmap(0, 0, picture_.forRatio(devicePixelRatioF()));
}

void ShowSplash(const std::function<void()> &hold)
{
    SplashWindow splash;
    splash.show();
    // The event loop is not running yet: let the window system map the window
    // (user input stays queued), then paint it at once.
    const QDeadlineTimer deadline(2000);
    while (!(splash.windowHandle() && splash.windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    splash.repaint();
    hold();
    splash.close();
}

std::function<void()> SplashStep()
{
    return [] { ShowSplash([] { HoldSplash(SteadySeconds, ShortSleep); }); };
}

}  // namespace orinote
