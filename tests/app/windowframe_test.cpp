#include "windowframe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace orinote::test {
namespace {

struct PlaceCase {
    const char *name;
    double widthOfWorkArea;   // the window's size as a share of the work area
    double heightOfWorkArea;
};

// A window is centred in the work area; one larger than it keeps its top-left
// corner (and so its title bar) on it rather than above and left of it.
TEST(WindowFrame, CentredInTheWorkAreaAndNeverAboveOrLeftOfIt)
{
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const PlaceCase cases[] = {
        {"smaller", 0.5, 0.5},
        {"taller", 0.5, 1.6},
        {"wider", 1.4, 0.5},
        {"larger", 1.3, 1.3},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(int(workArea.width() * c.widthOfWorkArea), int(workArea.height() * c.heightOfWorkArea));
        KeepFrameAsLaidOut(&window);
        window.show();
        // Placed again once the window system has framed it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QRect placed = window.frameGeometry();  // with the frame the window system reports
        if (placed.width() <= workArea.width())
            EXPECT_LE(std::abs(placed.center().x() - workArea.center().x()), 1);
        else
            EXPECT_EQ(placed.left(), workArea.left());
        if (placed.height() <= workArea.height())
            EXPECT_LE(std::abs(placed.center().y() - workArea.center().y()), 1);
        else
            EXPECT_EQ(placed.top(), workArea.top());
    }
}

}  // namespace
}  // namespace orinote::test
