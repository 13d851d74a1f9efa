#include "helpwindow.h"
#include "mainwindow.h"
#include "navigation.h"
#include "platformchoice.h"
#include "secondstagewindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote::test {
namespace {

struct PlatformCase {
    const char *qpaPlatform;
    const char *waylandDisplay;
    const char *display;
    const char *chosen;  // empty: Qt's own choice stands
};

TEST(PlatformChoice, XIsPreferredWhereBothAreOfferedAndTheUserHasTheLastWord)
{
    const PlatformCase cases[] = {
        {"", "wayland-0", ":0", "xcb"},          // a Wayland desktop with XWayland
        {"", "wayland-0", "", ""},               // Wayland alone: natively
        {"", "", ":0", ""},                      // X alone
        {"", "", "", ""},                        // neither: Qt says why it cannot start
        {"wayland", "wayland-0", ":0", ""},      // the user's choice wins
        {"offscreen", "wayland-0", ":0", ""},
    };
    for (const PlatformCase &c : cases) {
        SCOPED_TRACE(std::string(c.qpaPlatform) + "|" + c.waylandDisplay + "|" + c.display);
        EXPECT_EQ(PreferredPlatform(c.qpaPlatform, c.waylandDisplay, c.display), QByteArray(c.chosen));
    }
}

// The main window with the program's own navigation over an empty folder.
class NavigationTest : public testing::Test {
protected:
    NavigationTest() : main_(AppNavigation(), QDir(dir_.path())) { main_.show(); }
    ~NavigationTest() override
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != &main_ && window->isVisible())
                window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAbstractButton *button(const char *name) { return main_.findChild<QAbstractButton *>(name); }
    static QAccessibleInterface *accessible(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); }
    // What a screen reader or a voice control does: the button's Press action.
    static void press(QWidget *widget)
    {
        QAccessibleActionInterface *const actions = accessible(widget)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    template <typename T>
    static T *openWindow()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<T *>(window); found && found->isVisible())
                return found;
        return nullptr;
    }

    QTemporaryDir dir_;
    MainWindow main_;
};

struct OpenCase {
    const char *button;
    std::function<QDialog *()> opened;
    std::function<void(QDialog *)> closeByItsButton;
};

// Help and Second return to whoever pressed them at once, with the window
// open and modal; while it is open the main window's controls are heard as
// disabled and a Press on them does nothing; closing the window gives them
// back as they were, and destroys it.
TEST_F(NavigationTest, HelpAndSecondOpenWithoutWaitingAndBlockTheMainWindowForEveryone)
{
    const OpenCase cases[] = {
        {"Command6", [] { return openWindow<HelpWindow>(); },
         [](QDialog *w) { w->findChild<QAbstractButton *>("Command1")->click(); }},
        {"Command10", [] { return openWindow<SecondStageWindow>(); },
         [](QDialog *w) { w->findChild<QAbstractButton *>("Command7")->click(); }},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.button);
        press(button(c.button));  // returns: a nested loop would hang here
        const QPointer<QDialog> window = c.opened();
        ASSERT_NE(window, nullptr) << "the window is open once the press returns";
        EXPECT_TRUE(window->isModal());
        EXPECT_EQ(window->parentWidget(), &main_);

        for (const char *name : {"Command2", "Command4", "Command6", "Command10"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(accessible(button(name))->state().disabled);
        }
        press(button("Command2"));   // Load: would enable Register
        press(button("Command10"));  // Second over the open window
        press(button("Command6"));   // Help over the open window
        EXPECT_FALSE(button("Command3")->isEnabled()) << "Load ran behind the modal window";
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            open += w != &main_ && w->isVisible() && qobject_cast<QDialog *>(w);
        EXPECT_EQ(open, 1) << "a second window opened over the modal one";

        c.closeByItsButton(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "destroyed when closed";
        EXPECT_TRUE(button("Command2")->isEnabled());
        EXPECT_FALSE(accessible(button("Command2"))->state().disabled);
        EXPECT_FALSE(button("Command1")->isEnabled()) << "Save stays disabled until a Load";
    }
}

}  // namespace
}  // namespace orinote::test
