/*
 * Tests the splash window's identity, type, fixed size and picture, and its lifetime around
 * ShowSplash. FindForm4 searches the top-level widgets by object name, so a null result means no
 * such widget exists any more. The hold callbacks run while the splash is up: the first checks
 * that the splash is visible, exposed and centred, and the last checks that the main window is
 * still hidden with its placeholder names. After ShowSplash returns, the splash must be gone, and
 * the main window's seven fields must read "NotData".
 */
#include "splash.h"

#include "mainwindow.h"
#include "pictures.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace orinote::test {
namespace {

QWidget *FindForm4()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Form4"))
            return w;
    return nullptr;
}

TEST(Splash, IsAFramelessPictureOutsideTheTaskbar)
{
    SplashWindow splash;
    EXPECT_EQ(splash.objectName(), "Form4");
    EXPECT_EQ(splash.windowTitle(), "Form4");
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen) << "kept out of the taskbar";
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    // The window is one row taller than the picture area checked below. Rows 0 to 299 must match
    // the picture's pixels, and row 300 must show the Base colour.
    EXPECT_EQ(splash.size(), QSize(320, 301));
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
    EXPECT_TRUE(splash.windowIcon().isNull());

    const QImage shown = splash.grab().toImage();
    const QImage picture = SplashPicture().forRatio(1.0).toImage();
    // The three samples are the top-left corner, an inner point and the last pixel of the picture
    // area, so any scaling or offset would change at least one of them.
    for (const QPoint p : {QPoint(0, 0), QPoint(160, 60), QPoint(319, 299)})
        EXPECT_EQ(shown.pixel(p), picture.pixel(p)) << "unscaled at the top-left";
    EXPECT_EQ(QColor(shown.pixel(10, 300)), splash.palette().color(QPalette::Base))
        << "the bottom row shows the window colour";
}

TEST(Splash, IsOnScreenAndPaintedDuringTheHoldAndGoneAfter)
{
    bool held = false;
    ShowSplash([&] {
        held = true;
        QWidget *splash = FindForm4();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());
        ASSERT_NE(splash->windowHandle(), nullptr);
        EXPECT_TRUE(splash->windowHandle()->isExposed());
        // Centred on the screen.
        const QRect screen = splash->screen()->availableGeometry();
        // A Manhattan tolerance of 2 allows up to one pixel of rounding on each axis when the
        // window or the screen has an odd size, as 301 rows does.
        EXPECT_LE((splash->geometry().center() - screen.center()).manhattanLength(), 2);
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(FindForm4(), nullptr) << "released after the hold";
}

TEST(StartUp, Form1ShowsPlaceholdersOnlyAfterTheSplashHasGone)
{
    MainWindow form1;
    bool held = false;
    // runLoadStep runs the splash as its step. Text1 still holds its own name during the hold, and
    // Text1 to Text7 hold "NotData" only after the step returns.
    form1.runLoadStep([&] {
        ShowSplash([&] {
            held = true;
            EXPECT_FALSE(form1.isVisible());
            EXPECT_EQ(form1.findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), "Text1");
        });
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(FindForm4(), nullptr);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(form1.findChild<QLineEdit *>(QStringLiteral("Text%1").arg(k))->text(), "NotData");
}

}  // namespace
}  // namespace orinote::test
