#pragma once

#include "pictures.h"

#include <QWidget>

#include <functional>

namespace orinote {

// The splash window Form4: no frame, not in the taskbar, its picture drawn
// unscaled at the top-left corner.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture picture_;
};

// Shows the splash, paints it before the hold starts, runs the hold and
// destroys the splash.
void ShowSplash(const std::function<void()> &hold);

// The main window's start-up step: the splash held for just over four seconds.
std::function<void()> SplashStep();

}  // namespace orinote
