#include "windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

// Where the client area goes so that the window and its frame sit in the
// middle of the work area; empty without a screen.
QRect CentredGeometry(const QWidget *window, const QMargins &frame)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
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
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size());
}

void CentreWithFrame(QWidget *window, const QMargins &frame)
{
    if (const QRect place = CentredGeometry(window, frame); !place.isNull())
        window->setGeometry(place);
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
        settleTimer_.setInterval(50);
        connect(&settleTimer_, &QTimer::timeout, this, &FrameKeeper::settle);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show && !event->spontaneous())
                shown();
            else if (event->type() == QEvent::WindowStateChange) {
                settleTimer_.stop();
                refuseStatesWithoutBox();
            }
            else if (event->type() == QEvent::Resize) {
                refuseSilentFullScreen();
                if (liftedLimits_)
                    QMetaObject::invokeMethod(this, &FrameKeeper::restoreLimits, Qt::QueuedConnection);
            }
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

    // Only once the window is back within its limits: before that, the
    // compositor may still hold it maximised, and a smaller window would be
    // the very mismatch it ends clients for.
    void restoreLimits()
    {
        if (!liftedLimits_ || (window_->windowState() & WithoutBox(window_))
            || window_->width() > liftedLimits_->width() || window_->height() > liftedLimits_->height())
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
        if (!OnWayland()) {
            settleTicks_ = SettleTicks;
            settledTicks_ = 0;
            shownSize_ = window_->size();
            settleTimer_.start();
        }
    }

    // Some window managers tell the frame's size only a little after the
    // window is mapped (IceWM, fluxbox), or place it themselves once more
    // after the program did (IceWM): for a short while the window goes back
    // to the middle whenever it is elsewhere.
    void settle()
    {
        QWindow *const handle = window_->windowHandle();
        // A window grown past its laid-out size is being maximised or made
        // full screen: that is for refuseStatesWithoutBox to undo.
        const bool grown = window_->width() > shownSize_.width() || window_->height() > shownSize_.height();
        const bool inAState = window_->windowState() & ~Qt::WindowActive;
        if (!handle || !window_->isVisible() || --settleTicks_ < 0 || grown || inAState
            || settledTicks_ >= SettledTicks) {
            settleTimer_.stop();
            return;
        }
        const QMargins frame = handle->frameMargins();
        if (!frame.isNull())
            lastFrame = frame;
        if (window_->geometry() == CentredGeometry(window_, frame)) {
            ++settledTicks_;
            return;
        }
        settledTicks_ = 0;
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
        if (!screen || OnWayland() || !(WithoutBox(window_) & Qt::WindowFullScreen)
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
    static constexpr int SettleTicks = 20;  // at most a second
    static constexpr int SettledTicks = 3;  // in place for 150 ms
    QTimer settleTimer_;
    QSize shownSize_;
    int settleTicks_ = 0;
    int settledTicks_ = 0;
};

}  // namespace

void KeepFrameAsLaidOut(QWidget *window)
{
    new FrameKeeper(window);
}

}  // namespace orinote
