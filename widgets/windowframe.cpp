#include "windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace orinote {
namespace {

// The frame of the last window the window manager framed: the best guess for
// the next window until it has a frame of its own.
QMargins lastFrame;

QMargins FrameGuess(const QWidget *window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : lastFrame;
}

void CentreWithFrame(QWidget *window, const QMargins &frame)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    QRect outer = QRect(QPoint(), window->size()).marginsAdded(frame);
    outer.moveCenter(workArea.center());
    // A frame larger than the work area keeps its title bar on it, where it
    // can still be dragged.
    if (outer.top() < workArea.top())
        outer.moveTop(workArea.top());
    if (outer.left() < workArea.left())
        outer.moveLeft(workArea.left());
    // The client area's place, which every window system takes as given.
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Qt::WindowStates WithoutBox(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    Qt::WindowStates states;
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        return states;
    if (!flags.testFlag(Qt::WindowMaximizeButtonHint))
        states |= Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!flags.testFlag(Qt::WindowMinimizeButtonHint))
        states |= Qt::WindowMinimized;
    return states;
}

class FrameKeeper final : public QObject {
public:
    explicit FrameKeeper(QWidget *window) : QObject(window), window_(window)
    {
        window_->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show && !event->spontaneous())
                shown();
            else if (event->type() == QEvent::WindowStateChange)
                refuseStatesWithoutBox();
            else if (event->type() == QEvent::Resize)
                refuseSilentFullScreen();
        } else if (watched == handle_ && event->type() == QEvent::Expose && awaitingFrame_) {
            framed();
        }
        return false;
    }

private:
    void shown()
    {
        guess_ = FrameGuess(window_);
        CentreWithFrame(window_, guess_);
        awaitingFrame_ = true;
        if (QWindow *handle = window_->windowHandle(); handle && handle != handle_) {
            handle->installEventFilter(this);
            connect(handle, &QWindow::windowStateChanged, this, &FrameKeeper::stateAsked);
            handle_ = handle;
        }
    }

    // Qt's own title bar on Wayland has a maximise box on every window and
    // asks the compositor at once. A compositor ends the connection of a
    // client whose maximised window keeps a fixed size, so the limits are
    // lifted before its answer arrives and put back once the state is undone.
    void stateAsked(Qt::WindowState state)
    {
        if (!(state & WithoutBox(window_)) || !OnWayland())
            return;
        if (state == Qt::WindowMinimized) {
            // The compositor never tells a window it was minimised, and may
            // offer no way back: show it afresh instead.
            QMetaObject::invokeMethod(this, &FrameKeeper::showAfresh, Qt::QueuedConnection);
            return;
        }
        if (liftedLimits_)
            return;
        liftedLimits_ = window_->maximumSize();
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void showAfresh()
    {
        if (!window_->isVisible())
            return;
        window_->hide();
        if (handle_)
            handle_->setWindowStates(Qt::WindowNoState);
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
    }

    void restoreLimits()
    {
        if (!liftedLimits_ || (window_->windowState() & WithoutBox(window_)))
            return;
        const QSize limits = *liftedLimits_;
        liftedLimits_.reset();
        window_->setMaximumSize(limits);
    }

    // By the time the window is mapped, the window manager has put its frame
    // around it and told its size.
    void framed()
    {
        awaitingFrame_ = false;
        const QMargins frame = window_->windowHandle()->frameMargins();
        if (!frame.isNull())
            lastFrame = frame;
        if (frame != guess_)
            CentreWithFrame(window_, frame);
    }

    void refuseStatesWithoutBox()
    {
        if (!(window_->windowState() & WithoutBox(window_))) {
            QMetaObject::invokeMethod(this, &FrameKeeper::restoreLimits, Qt::QueuedConnection);
            return;
        }
        // Undone once the window manager has finished the change it started.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const Qt::WindowStates refused = WithoutBox(window_);
                if (window_->windowState() & refused)
                    window_->setWindowState(window_->windowState() & ~refused);
            },
            Qt::QueuedConnection);
    }

    // fluxbox leaves full screen by deleting the window's state property,
    // which Qt takes for no change; its next full screen then comes without
    // a state change, only as the screen's size. Asking for full screen and
    // back through the window handle (which keeps no geometry of its own)
    // makes the window manager leave it again.
    void refuseSilentFullScreen()
    {
        const QScreen *const screen = window_->screen();
        if (!screen || !(WithoutBox(window_) & Qt::WindowFullScreen)
            || (window_->windowState() & Qt::WindowFullScreen) || !handle_
            || window_->width() < screen->geometry().width() || window_->height() < screen->geometry().height())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!handle_)
                    return;
                handle_->setWindowStates(Qt::WindowFullScreen);
                handle_->setWindowStates(window_->windowState() & ~WithoutBox(window_));
            },
            Qt::QueuedConnection);
    }

    QWidget *const window_;
    QMargins guess_;
    QPointer<QWindow> handle_;
    std::optional<QSize> liftedLimits_;
    bool awaitingFrame_ = false;
};

}  // namespace

void KeepFrameAsLaidOut(QWidget *window)
{
    new FrameKeeper(window);
}

}  // namespace orinote
