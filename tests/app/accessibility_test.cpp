#include "accessibletree.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "secondstagewindow.h"
#include "splash.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <tuple>

namespace orinote::test {
namespace {

struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
    QAccessible::Role role;
    int focusable;  // controls that can take the focus, from the window's layout
};

const WindowCase Windows[] = {
    {"Form1", [] { return std::make_unique<MainWindow>(); }, QAccessible::Window, 25},
    {"Form2", [] { return std::make_unique<HelpWindow>(nullptr); }, QAccessible::Dialog, 5},
    {"Form3", [] { return std::make_unique<SecondStageWindow>(nullptr); }, QAccessible::Dialog, 33},
    {"Form4", [] { return std::make_unique<SplashWindow>(); }, QAccessible::Window, 0},
};

// A screen reader names the window by its title and says what it is: a
// window or a dialog, not a filler.
TEST(Accessibility, EveryWindowHasTheRoleOfAWindowOrADialog)
{
    for (const WindowCase &c : Windows) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.open();
        QAccessibleInterface *const iface = QAccessible::queryAccessibleInterface(window.get());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    }
}

// Every control that takes the focus has a name; controls that share a
// caption and a kind are told apart by their description.
TEST(Accessibility, EveryFocusableControlHasANameOfItsOwn)
{
    for (const WindowCase &c : Windows) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.open();
        const std::vector<AccessibleControl> controls = FocusableControls(window.get());
        EXPECT_EQ(std::ssize(controls), c.focusable);
        std::set<std::tuple<QAccessible::Role, QString, QString>> heard;
        for (const AccessibleControl &control : controls) {
            SCOPED_TRACE(control.objectName.toStdString());
            EXPECT_FALSE(control.name.trimmed().isEmpty());
            EXPECT_TRUE(heard.insert({control.role, control.name, control.description}).second)
                << "sounds like another control: " << control.name.toStdString() << " / "
                << control.description.toStdString();
        }
    }
}

}  // namespace
}  // namespace orinote::test
