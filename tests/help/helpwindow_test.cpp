/*
 * Drives the help dialog through its child widgets, found by object name. The tests check its
 * fixed look, layout, focus order, keyboard handling and page switching. Each fixture test builds
 * a fresh parentless window in SetUp. Tests that need real focus or key delivery first show and
 * activate it through showActive. Expected page text comes from HelpPageText, with CR LF turned
 * into LF by AsShown, and expected control rectangles are written in twips through TwipsRect.
 */
#include "helppages.h"
#include "helpwindow.h"
#include "pictures.h"
#include "tabwalk.h"
#include "twips.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using orinote::HelpPage;
using orinote::HelpPageText;
using orinote::HelpWindow;
using orinote::TwipsRect;

namespace {

// What the page box shows for a page: Qt keeps its line breaks as LF.
QString AsShown(HelpPage page)
{
    // Every CR LF pair becomes LF, including the final one, so the expected text ends in a single
    // LF.
    return HelpPageText(page).replace(u"\r\n"_s, u"\n"_s);
}

// Each test gets its own window, so typed text or a switched page never carries over into the next
// test.
class HelpWindowTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<HelpWindow>(nullptr); }

    // The lookup searches all descendants, not only direct children. A missing name is recorded as
    // a non-fatal failure and null is returned, so a test that must go on using the widget asserts
    // on it first.
    template <typename T = QWidget>
    T *control(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPlainTextEdit *box() const { return control<QPlainTextEdit>("Text1"); }
    void click(const char *name) const { control<QAbstractButton>(name)->click(); }

    // Key events and focus queries need a shown, active window. The assertion ends the helper if
    // the window is never activated.
    void showActive() const
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<HelpWindow> window;
};

TEST_F(HelpWindowTest, WindowIsFixedWhiteWithTitleAndIcon)
{
    EXPECT_EQ(window->objectName(), u"Form2"_s);
    EXPECT_EQ(window->windowTitle(), u"ヘルプ"_s);
    // Size, minimum and maximum are all 487 by 481, so the window cannot be resized.
    EXPECT_EQ(window->size(), QSize(487, 481));
    EXPECT_EQ(window->minimumSize(), QSize(487, 481));
    EXPECT_EQ(window->maximumSize(), QSize(487, 481));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
}

// Window managers that ignore the missing boxes (openbox) may still maximise
// or minimise it; the window undoes either.
TEST_F(HelpWindowTest, MaximisingAndMinimisingAreUndone)
{
    showActive();
    const QRect before = window->geometry();
    // Each state is requested in turn. qWaitFor polls until the window is back to no state, and
    // its geometry must then equal the rectangle captured before any change.
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen, Qt::WindowMinimized}) {
        window->setWindowState(state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowState() == Qt::WindowNoState; }))
            << "state " << state;
        EXPECT_EQ(window->geometry(), before);
    }
}

// The owner sits near the screen corner, so its centre and the screen's differ. The check
// therefore tells the two placements apart.
TEST(HelpWindowPlacement, CentredOnTheScreenNotOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(10, 10, 200, 100);
    owner.show();
    HelpWindow window(&owner);
    window.show();
    EXPECT_EQ(window.parentWidget(), &owner);
    const QPoint offset = window.frameGeometry().center()
                          - window.screen()->availableGeometry().center();
    // A Manhattan distance of at most one pixel allows for rounding when a size is odd.
    EXPECT_LE(offset.manhattanLength(), 1);
}

TEST_F(HelpWindowTest, KeyboardPictureIsPaintedUnscaledAtTopLeft)
{
    // forRatio(1.0) picks the picture for a device pixel ratio of one, and that must be 229 by 238
    // pixels.
    const QPixmap picture = orinote::KeyboardPicture().forRatio(1.0);
    ASSERT_EQ(picture.size(), QSize(229, 238));
    // The expected image is the picture drawn over white, because the window background is white
    // and shows through any transparent pixels.
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawPixmap(0, 0, picture);

    // No control overlaps the picture, so the window shows it untouched.
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(QRect(QPoint(0, 0), picture.size())), expected);
    // x=233 lies past the picture's right edge at 229, and y=245 past its bottom edge at 238. Both
    // points must be plain background.
    EXPECT_EQ(shown.pixelColor(233, 4), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(4, 245), QColor(Qt::white));
}

// A null caption means the label's text is checked in a separate test.
struct ControlCase {
    const char *name;
    const char *kind;
    QRect geometry;  // labels: only the top-left is fixed, they size themselves
    QString caption;
};

TEST_F(HelpWindowTest, ControlsStandWhereTheLayoutPutsThem)
{
    const ControlCase cases[] = {
        {"Command1", "QPushButton", TwipsRect(6120, 120, 1095, 375), u"閉じる"_s},
        {"Label2", "QLabel", TwipsRect(3600, 720, 2535, 180), u"TorlenSoftのOrinote Ver3.01を"_s},
        {"Label1", "QLabel", TwipsRect(3600, 960, 2625, 180), u"ダウンロードありがとうございます\u3002"_s},
        {"Label3", "QLabel", TwipsRect(3600, 1320, 2535, 900), {}},
        {"Label4", "QLabel", TwipsRect(3600, 2640, 3495, 1080), {}},
        {"Command2", "QPushButton", TwipsRect(840, 4080, 1815, 375), u"使い方\uFF08\uFF11"_s},
        {"Command3", "QPushButton", TwipsRect(2640, 4080, 1815, 375), u"使い方\uFF08\uFF12"_s},
        {"Command4", "QPushButton", TwipsRect(4440, 4080, 1815, 375), u"Torlen情報"_s},
        {"Text1", "QPlainTextEdit", TwipsRect(840, 4560, 5415, 2295), {}},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *widget = control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.kind));
        // Labels are compared only by position, while every other control must match its full
        // rectangle.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_EQ(label->pos(), c.geometry.topLeft());
            // A default-constructed QString is null, so Label3 and Label4 skip the text check
            // here.
            if (!c.caption.isNull()) {
                EXPECT_EQ(label->text(), c.caption);
            }
        } else {
            EXPECT_EQ(widget->geometry(), c.geometry);
        }
        // No button is default or autoDefault, so Enter has no button to press for it.
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_FALSE(button->isDefault());
            EXPECT_FALSE(button->autoDefault());
            EXPECT_TRUE(button->toolTip().isEmpty());
        }
    }
}

TEST_F(HelpWindowTest, ReleaseInformationAndNoticeHaveTheirLines)
{
    // The release label has five lines, and only the first three are fixed text.
    const QStringList release = control<QLabel>("Label3")->text().split(u'\n');
    ASSERT_EQ(release.size(), 5);
    EXPECT_EQ(release[0], u"配布開始日:2001.07/07"_s);
    EXPECT_EQ(release[1], u"配布形態\uFF1Aフリーソフト"_s);
    EXPECT_EQ(release[2], u"動作環境\uFF1AWindows98で確認済み"_s);

    // The notice label has six lines, with an empty second line between the first and the rest.
    const QStringList notice = control<QLabel>("Label4")->text().split(u'\n');
    ASSERT_EQ(notice.size(), 6);
    EXPECT_FALSE(notice[0].isEmpty());
    EXPECT_TRUE(notice[1].isEmpty());
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(notice[i].isEmpty()) << "notice line " << i + 1;
}

// Labels must show through to the white window, be at least their size hint, and not grow taller
// than their text. Example: a 5-line label with 15-pixel line spacing may be at most 5 * 15 + 2 =
// 77 pixels tall.
TEST_F(HelpWindowTest, LabelsFitTheWindowAndOverlapNothing)
{
    const QRect client = window->rect();
    const QRect picture(0, 0, 229, 238);
    // Only direct children are collected, which are the window's own controls.
    const QList<QWidget *> controls = window->findChildren<QWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (const char *name : {"Label1", "Label2", "Label3", "Label4"}) {
        SCOPED_TRACE(name);
        auto *label = control<QLabel>(name);
        EXPECT_TRUE(label->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(label->autoFillBackground());
        // Self-sized: nothing of the caption is cut off, and no line wraps.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->sizeHint().height());
        const int lines = label->text().count(u'\n') + 1;
        EXPECT_LE(label->height(), lines * label->fontMetrics().lineSpacing() + 2);
        EXPECT_TRUE(client.contains(label->geometry()));
        EXPECT_FALSE(label->geometry().intersects(picture));
        for (QWidget *other : controls) {
            // Unnamed children are skipped, so only the named controls count as overlaps.
            if (other != label && !other->objectName().isEmpty()) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << "overlaps " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(HelpWindowTest, TabOrderFollowsTheLayout)
{
    // Every control in its tab position, labels included.
    const QStringList order{u"Command1"_s, u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Text1"_s,
                            u"Command2"_s, u"Command3"_s, u"Command4"_s, u"Label4"_s};
    // The loop walks the whole focus chain from Command1 back to itself. It keeps only the listed
    // names, each once, in the order first met, so the labels' place in the chain is checked as
    // well.
    QStringList chain;
    QWidget *widget = control("Command1");
    do {
        if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != control("Command1"));
    EXPECT_EQ(chain, order);

    // The Tab key skips the labels; in the page box it moves on, too.
    const QStringList walked{u"Command1"_s, u"Text1"_s, u"Command2"_s, u"Command3"_s,
                             u"Command4"_s, u"Command1"_s};
    // walked.size() - 1 gives five moves from Command1. Six names result, ending back on Command1.
    EXPECT_EQ(orinote::test::TabWalk(window.get(), control("Command1"), walked.size() - 1), walked);
    // Tab inside the box must not have inserted anything into the initial text.
    EXPECT_EQ(box()->toPlainText(), AsShown(HelpPage::Initial));
}

// A screen reader reads the window's controls in the order it is told them:
// top to bottom, so "TorlenSoftのOrinote Ver3.01を" comes before
// "ダウンロードありがとうございます。", whatever the tab order.
TEST_F(HelpWindowTest, ScreenReadersReadTheControlsTopToBottom)
{
    // The window's accessible children are read in the order the accessibility layer reports them.
    // Children with no backing object are skipped.
    QAccessibleInterface *const iface = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(iface, nullptr);
    QStringList read;
    for (int i = 0; i < iface->childCount(); ++i)
        if (const QObject *const object = iface->child(i)->object())
            read.append(object->objectName());
    // Label2 comes before Label1 because it stands higher (720 against 960 twips), even though the
    // tab order puts Label1 first.
    const QStringList screenOrder{u"Command1"_s, u"Label2"_s,   u"Label1"_s,   u"Label3"_s, u"Label4"_s,
                                  u"Command2"_s, u"Command3"_s, u"Command4"_s, u"Text1"_s};
    EXPECT_EQ(read, screenOrder);
}

TEST_F(HelpWindowTest, SpaceClosesAtOnceBecauseFocusStartsOnClose)
{
    showActive();
    ASSERT_EQ(window->focusWidget(), control("Command1"));
    // Space presses the focused push button, which here is the close button.
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpWindowTest, WindowCloseCommandClosesLikeTheButton)
{
    showActive();
    // close() returning true means the close request was accepted, not ignored.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpWindowTest, EnterAndEscClickNothing)
{
    showActive();
    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Text1"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            // Escape is still tried in the box, since Escape is the key that must be shown to do
            // nothing there.
            if (QByteArray(name) == "Text1" && key != Qt::Key_Escape)
                continue;  // Enter starts a new line in the box
            SCOPED_TRACE(std::string(name) + " key " + std::to_string(key));
            QWidget *focused = control(name);
            focused->setFocus();
            QTest::keyClick(focused, key);
            EXPECT_TRUE(window->isVisible());
            // The box is checked after every key, so a key that switched or cleared the page is
            // caught at once.
            EXPECT_EQ(box()->toPlainText(), AsShown(HelpPage::Initial));
        }
    }
}

TEST_F(HelpWindowTest, EscInsideTheModalLoopLeavesItRunning)
{
    bool stillOpen = false;
    // The single-shot timer fires inside exec()'s own event loop, so the keys reach a running
    // modal loop. The final click on Command1 is what lets exec() return and the test end.
    QTimer::singleShot(0, window.get(), [&] {
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        stillOpen = window->isVisible();
        control<QAbstractButton>("Command1")->click();
    });
    window->exec();
    EXPECT_TRUE(stillOpen);
}

TEST_F(HelpWindowTest, OpensWithTheInitialHelpText)
{
    EXPECT_EQ(box()->toPlainText(), AsShown(HelpPage::Initial));
    // The box is editable, so a user can type into it; the page buttons then replace whatever was
    // typed.
    EXPECT_FALSE(box()->isReadOnly());
}

struct ButtonCase {
    const char *button;
    HelpPage page;
};

// Each round types text and then clicks the same button twice. The first click must discard the
// typed text. The second must give the same page again rather than toggle or append. Label3 is
// captured once to show that page switches leave it alone.
TEST_F(HelpWindowTest, PageButtonsReplaceWhateverTheBoxHolds)
{
    const ButtonCase cases[] = {
        {"Command2", HelpPage::Usage1},
        {"Command3", HelpPage::Usage2},
        {"Command4", HelpPage::Maker},
    };
    showActive();
    const QString label3 = control<QLabel>("Label3")->text();
    for (const ButtonCase &c : cases) {
        SCOPED_TRACE(c.button);
        // keyClicks delivers to the given widget, but focus is set first so the box takes the text
        // the way a user's typing would.
        box()->setFocus();
        QTest::keyClicks(box(), u"typed by the user"_s);
        ASSERT_TRUE(box()->toPlainText().contains(u"typed by the user"_s));
        click(c.button);
        EXPECT_EQ(box()->toPlainText(), AsShown(c.page));
        click(c.button);
        EXPECT_EQ(box()->toPlainText(), AsShown(c.page));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(control<QLabel>("Label3")->text(), label3);
    }
}

TEST_F(HelpWindowTest, ReopeningShowsTheInitialTextAgain)
{
    click("Command3");
    ASSERT_EQ(box()->toPlainText(), AsShown(HelpPage::Usage2));
    click("Command1");
    // A new instance must start from the initial page, not from Usage2, which the old one last
    // showed.
    window = std::make_unique<HelpWindow>(nullptr);  // the next opening
    EXPECT_EQ(box()->toPlainText(), AsShown(HelpPage::Initial));
}

TEST_F(HelpWindowTest, PageBoxWrapsAndScrollsVerticallyOnly)
{
    showActive();
    EXPECT_EQ(box()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Long lines with spaces and without (Japanese has none) both wrap.
    box()->setPlainText(QString(200, u'あ') + u"\n"_s + QString(60, u' ').replace(u' ', u"word "_s));
    QCoreApplication::processEvents();
    for (int block = 0; block < 2; ++block) {
        const QTextLayout *layout = box()->document()->findBlockByNumber(block).layout();
        ASSERT_NE(layout, nullptr);
        // More than one layout line in a block means that block wrapped.
        EXPECT_GT(layout->lineCount(), 1) << "block " << block;
    }
    // A maximum of 0 means there is no horizontal scroll range at all.
    EXPECT_EQ(box()->horizontalScrollBar()->maximum(), 0);

    // Many lines scroll vertically.
    click("Command2");
    QCoreApplication::processEvents();
    EXPECT_GT(box()->verticalScrollBar()->maximum(), 0);
}

}  // namespace
