// Runs with QT_SCALE_FACTOR=2: every picture and icon must be drawn for two
// device pixels per logical pixel, not blown up from a drawing at one.
#include "helpwindow.h"
#include "mainwindow.h"
#include "pictures.h"
#include "splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orinote::test {
namespace {

// True when every 2 x 2 block is one colour: a drawing at one pixel per
// logical pixel, doubled.
bool IsPixelDoubled(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                return false;
        }
    return true;
}

struct PictureCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
    QPoint origin;   // the drawing's top-left corner in the window, logical pixels
    QRect compared;  // the part of the drawing no other control overlaps
    Picture drawing;
    QPalette::ColorRole background;  // what shows through the drawing
};

// Built once the application exists: a picture holds a pixmap.
std::vector<PictureCase> Pictures()
{
    return {
    {"splash", [] { return std::make_unique<SplashWindow>(); }, {0, 0}, {0, 0, 320, 300}, SplashPicture(),
     QPalette::Base},
    // Text7 reaches into its top, the conversion area into its bottom.
    {"Image1 of the main window", [] { return std::make_unique<MainWindow>(); }, {520, 120}, {0, 2, 229, 214},
     KeyboardPicture(), QPalette::Window},
    {"help window background", [] { return std::make_unique<HelpWindow>(nullptr); }, {0, 0}, {0, 0, 229, 238},
     KeyboardPicture(), QPalette::Window},
    };
}

// Each picture on screen is its drawing rendered for two pixels per logical
// pixel, not the one-pixel rendering blown up.
TEST(Sharpness, PicturesAreDrawnAtTheScreensPixelRatio)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    for (PictureCase c : Pictures()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), window->size() * 2);

        QImage drawn(c.drawing.size() * 2, QImage::Format_RGB32);
        drawn.setDevicePixelRatio(2.0);
        drawn.fill(window->palette().color(c.background));
        QPainter(&drawn).drawPixmap(0, 0, c.drawing.forRatio(2.0));
        const QRect part(c.compared.topLeft() * 2, c.compared.size() * 2);
        const QImage onScreen = shown.copy(part.translated(c.origin * 2));
        EXPECT_EQ(onScreen, drawn.copy(part));
        EXPECT_FALSE(IsPixelDoubled(onScreen));
    }
}

// A bar icon at twice the scale is its drawing rendered at 64 pixels, not a
// smaller rendering stretched.
TEST(Sharpness, IconsAreDrawnAtTheScreensPixelRatio)
{
    const std::pair<BarPicture, const char *> icons[] = {{BarPicture::Load, ":/icons/load.svg"},
                                                         {BarPicture::Second, ":/icons/second.svg"}};
    for (const auto &[picture, resource] : icons) {
        SCOPED_TRACE(resource);
        QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        QSvgRenderer(QString::fromLatin1(resource)).render(&painter);
        painter.end();
        const QImage shown = BarIcon(picture).pixmap(QSize(32, 32), qApp->devicePixelRatio()).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
    }
}

TEST(Sharpness, PicturesRenderAtAnyRatio)
{
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        Picture keyboard = KeyboardPicture();
        const QPixmap shown = keyboard.forRatio(ratio);
        EXPECT_EQ(shown.devicePixelRatio(), ratio);
        EXPECT_EQ(shown.size(), QSize(qRound(229 * ratio), qRound(238 * ratio)));
    }
}

}  // namespace
}  // namespace orinote::test
