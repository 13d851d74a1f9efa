#include "splash.h"

#include "splashhold.h"
#include "taskbarhint.h"
#include "windowframe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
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

namespace {

// Notes the window's next update request: on Wayland it comes with the
// compositor's frame callback, so the frame before it has reached the screen.
class PresentedWatch final : public QObject {
public:
    explicit PresentedWatch(QWindow *window) : window_(window) { window_->installEventFilter(this); }
    ~PresentedWatch() override { window_->removeEventFilter(this); }
    bool presented() const { return presented_; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            presented_ = true;
        return false;
    }

private:
    QWindow *const window_;
    bool presented_ = false;
};

}  // namespace

void ShowSplash(const std::function<void()> &hold)
{
    SplashWindow splash;
    splash.show();
    // The event loop is not running yet: let the window system map the window
    // (user input stays queued), then paint it at once. The hold processes no
    // events, so the picture must have reached the window system before it:
    // a Wayland client sends nothing until its event loop flushes.
    const QDeadlineTimer deadline(2000);
    QWindow *const handle = splash.windowHandle();
    while (!(handle && handle->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    splash.repaint();
    if (handle) {
        PresentedWatch watch(handle);
        handle->requestUpdate();
        while (!watch.presented() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    hold();
    splash.close();
}

std::function<void()> SplashStep()
{
    return [] { ShowSplash([] { HoldSplash(SteadySeconds, ShortSleep); }); };
}

}  // namespace orinote
