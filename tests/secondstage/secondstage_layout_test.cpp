/*
 * Checks the SecondStage window against a fixed table of controls given in twips, converted with
 * TwipsRect. For each control it checks the class, geometry, shown text, enabled state and the
 * absence of a tooltip. Further tests cover the frame, title, colours, bar pictures, fonts,
 * picker, conversion box and timer settings. Others cover the tab order before and after Load,
 * centring on the screen, resizing, maximising, and a reopened window starting from the table
 * again. Layout() serves the checks of geometry, text and enabled state, and also Geometries.
 */
#include "secondstagefixture.h"

#include "pictures.h"
#include "tabwalk.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace orinote::test {
namespace {

// kind is checked with inherits, and text is compared with ShownText. A height of 0 means only the
// position is checked.
struct Control {
    const char *name;
    const char *kind;
    int left, top, width, height;  // twips; labels size themselves, so 0 there
    QString text;
    bool enabled;
};

// The table is built once, on first use, and its order is the order every loop follows.
const std::vector<Control> &Layout()
{
    static const std::vector<Control> controls{
        {"Label1", "QLabel", 120, 120, 0, 0, "タイトル", true},
        {"Label2", "QLabel", 2520, 120, 0, 0, "内　容", true},
        {"Label3", "QLabel", 7320, 2400, 0, 0, "SecondStage", true},
        {"Text1", "QLineEdit", 120, 360, 2415, 375, "", true},
        {"Text2", "QLineEdit", 120, 720, 2415, 375, "", true},
        {"Text3", "QLineEdit", 120, 1080, 2415, 375, "", true},
        {"Text4", "QLineEdit", 120, 1440, 2415, 375, "", true},
        {"Text5", "QLineEdit", 120, 1800, 2415, 375, "", true},
        {"Text6", "QLineEdit", 2520, 360, 4215, 375, "", true},
        {"Text7", "QLineEdit", 2520, 720, 4215, 375, "", true},
        {"Text8", "QLineEdit", 2520, 1080, 4215, 375, "", true},
        {"Text9", "QLineEdit", 2520, 1440, 4215, 375, "", true},
        {"Text10", "QLineEdit", 2520, 1800, 4215, 375, "", true},
        {"Command1", "QToolButton", 6960, 360, 855, 855, "読込", true},
        {"Command2", "QToolButton", 7800, 360, 855, 855, "登録", false},
        {"Command3", "QToolButton", 8640, 360, 855, 855, "保存", false},
        {"Command4", "QToolButton", 6960, 1200, 855, 855, "消去", false},
        {"Command5", "QToolButton", 7800, 1200, 855, 855, "クリアー", false},
        {"Command7", "QToolButton", 8640, 1200, 855, 855, "終了", true},
        {"DTPicker1", "QDateEdit", 120, 2760, 1455, 375, "2001/07/07", true},
        {"Text22", "QLineEdit", 1560, 2760, 1455, 375, "Text22", true},
        {"List1", "QListView", 120, 3120, 1455, 1110, "", true},
        {"List2", "QListView", 1560, 3120, 1455, 1110, "", true},
        {"List3", "QListView", 3000, 3120, 2415, 1110, "", true},
        {"List4", "QListView", 5400, 3120, 4215, 1110, "", true},
        {"List5", "QListView", 3000, 4200, 2415, 1110, "", true},
        {"List6", "QListView", 5400, 4200, 4215, 1110, "", true},
        {"List7", "QListView", 3000, 5280, 2415, 1110, "", true},
        {"List8", "QListView", 5400, 5280, 4215, 1110, "", true},
        {"List9", "QListView", 3000, 6360, 2415, 1110, "", true},
        {"List10", "QListView", 5400, 6360, 4215, 1110, "", true},
        {"List11", "QListView", 3000, 7440, 2415, 1110, "", true},
        {"List12", "QListView", 5400, 7440, 4215, 1110, "", true},
        {"Command6", "QPushButton", 120, 4440, 1695, 375, "テキスト変換", true},
        {"Command8", "QPushButton", 1800, 4440, 1095, 375, "クリヤー", true},
        {"Text13", "QPlainTextEdit", 120, 4800, 2775, 3735, "", true},
    };
    return controls;
}

std::vector<std::pair<QString, QRect>> Geometries(const QWidget *window)
{
    std::vector<std::pair<QString, QRect>> out;
    // findChild is dereferenced directly, so every name in the table must exist in the window.
    for (const Control &c : Layout())
        out.emplace_back(c.name, window->findChild<QWidget *>(c.name)->geometry());
    return out;
}

TEST_F(SecondStageTest, EveryControlIsCreatedAsLaidOut)
{
    for (const Control &c : Layout()) {
        SCOPED_TRACE(c.name);
        QWidget *const widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
        if (c.height > 0)
            EXPECT_EQ(widget->geometry(), TwipsRect(c.left, c.top, c.width, c.height));
        else
            EXPECT_EQ(widget->pos(), TwipsRect(c.left, c.top, 0, 0).topLeft());
        EXPECT_EQ(ShownText(widget), c.text);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        EXPECT_TRUE(widget->toolTip().isEmpty());
    }
}

TEST_F(SecondStageTest, WindowFrameTitleAndColour)
{
    EXPECT_EQ(window->objectName(), "Form3");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orinote Vre3.01\u3000\u3000SecondStage"));
    // The size is in pixels. The maximise hint is off, yet the minimum and maximum sizes differ,
    // so the frame can still be resized.
    EXPECT_EQ(window->size(), QSize(651, 579));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << "the frame stays resizable";
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0x80));
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(),
              BarIcon(BarPicture::Second).pixmap(32, 32).toImage());
}

TEST_F(SecondStageTest, ShowsCentredOnTheScreenNotOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    const std::unique_ptr<SecondStageWindow> owned = open(&owner);  // goes before its owner
    owned->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owned.get()));
    // The owner sits at the screen's top-left corner. The frame's centre must be within 2 pixels,
    // Manhattan distance, of the available area's centre.
    const QPoint offset = owned->frameGeometry().center() - owned->screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(SecondStageTest, ResizingMovesNothing)
{
    const auto before = Geometries(window.get());
    // Both a larger and a smaller size must leave every control at its fixed geometry.
    window->resize(900, 800);
    EXPECT_EQ(Geometries(window.get()), before);
    window->resize(300, 200);
    EXPECT_EQ(Geometries(window.get()), before);
}

TEST_F(SecondStageTest, BarButtonsShareTheMainWindowPictures)
{
    const std::vector<std::pair<const char *, BarPicture>> buttons{
        {"Command1", BarPicture::Load},  {"Command2", BarPicture::Register}, {"Command3", BarPicture::Save},
        {"Command4", BarPicture::Erase}, {"Command5", BarPicture::Clear},    {"Command7", BarPicture::Exit},
    };
    for (const auto &[name, picture] : buttons) {
        SCOPED_TRACE(name);
        auto *const button = child<QToolButton>(name);
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(button->icon().pixmap(32, 32).toImage(), BarIcon(picture).pixmap(32, 32).toImage());
        EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0xFF, 0xE0, 0xC0));
    }
}

TEST_F(SecondStageTest, TitleLabelHasItsOwnFontAndColour)
{
    auto *const label = child<QLabel>("Label3");
    EXPECT_EQ(label->font().family(), "Abadi MT Condensed Light");
    EXPECT_EQ(label->font().pointSize(), 18);
    EXPECT_EQ(label->font().weight(), QFont::Weight(600));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xC0, 0x40, 0x00));
    // The heading labels keep the window's default font.
    EXPECT_EQ(child<QLabel>("Label1")->font(), window->font());
}

TEST_F(SecondStageTest, PickerConversionBoxAndTimerSettings)
{
    auto *const picker = child<QDateEdit>("DTPicker1");
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_EQ(picker->date(), QDate(2001, 7, 7));
    EXPECT_EQ(picker->minimumDate(), QDate(1601, 1, 1));
    EXPECT_EQ(picker->maximumDate(), QDate(9999, 12, 31));

    auto *const box = child<QPlainTextEdit>("Text13");
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(box->isReadOnly());

    auto *const timer = window->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    // A 100 ms interval gives ten ticks a second, and the clock box changes only when the second
    // does.
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());

    for (const char *name : {"Command6", "Command8"}) {
        SCOPED_TRACE(name);
        // Neither button is a default, so Enter in the window clicks neither.
        EXPECT_FALSE(child<QPushButton>(name)->autoDefault());
        EXPECT_FALSE(child<QPushButton>(name)->isDefault());
    }
}

// The focus sequence of tab positions 0 to 35; the labels take no focus.
const QStringList kTabSequence{"Command1", "Command2", "Command3", "Command4", "Command5", "Command7",
                               "Text1",    "Text2",    "Text3",    "Text4",    "Text5",    "Text6",
                               "Text7",    "Text8",    "Text9",    "Text10",   "Text22",   "List1",
                               "List2",    "List3",    "List4",    "List5",    "List6",    "List7",
                               "List8",    "List9",    "List10",   "List11",   "List12",   "Text13",
                               "Command6", "Command8", "DTPicker1"};

TEST_F(SecondStageTest, FocusStartsOnLoadAndTabWalksTheDesignedOrder)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget *const first = child<QWidget>("Command1");
    EXPECT_EQ(window->focusWidget(), first);

    // Before Load, Tab skips the four disabled buttons. Then 29 names plus the wrap back to
    // Command1 give 30 entries, walked in 29 steps.
    QStringList beforeLoad = kTabSequence;
    for (const char *disabled : {"Command2", "Command3", "Command4", "Command5"})
        beforeLoad.removeOne(QString::fromLatin1(disabled));
    beforeLoad.append("Command1");
    EXPECT_EQ(TabWalk(window.get(), first, beforeLoad.size() - 1), beforeLoad);

    click("Command1");
    // After Load all 33 take focus: 34 entries in 33 steps.
    QStringList afterLoad = kTabSequence;
    afterLoad.append("Command1");
    EXPECT_EQ(TabWalk(window.get(), first, afterLoad.size() - 1), afterLoad);
    // Tab passes through Text13 without inserting anything into it.
    EXPECT_EQ(child<QPlainTextEdit>("Text13")->toPlainText(), "") << "Tab typed nothing into Text13";
}

// openbox ignores the missing maximise box; the window undoes a maximise. It
// has a minimise box, so minimising stays.
TEST_F(SecondStageTest, MaximisingIsUndoneMinimisingIsNot)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect before = window->geometry();
    // Both maximised and full screen must be undone, back to the geometry the window had.
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        window->setWindowState(state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowState() == Qt::WindowNoState; }))
            << "state " << state;
        EXPECT_EQ(window->geometry(), before);
    }
    window->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isMinimized());
}

// Whatever one opening changes, the next opening starts from the layout again.
TEST_F(SecondStageTest, EveryOpeningStartsFresh)
{
    // The file gives list 1 one loaded row, and the Register below adds a second, hence the size
    // of 2.
    WriteBytes(dir.filePath("secondstage.data"), "\"2000/01/01\"\r\n");
    click("Command1");
    for (int k = 1; k <= 10; ++k)
        type(QStringLiteral("Text%1").arg(k), "typed");
    click("Command2");
    child<QDateEdit>("DTPicker1")->setDate(QDate(2020, 2, 29));
    child<QPlainTextEdit>("Text13")->setPlainText("converted");
    ASSERT_TRUE(tickAt(QTime(12, 0, 0)));
    ASSERT_EQ(values(1).size(), 2);

    window.reset();
    window = open();

    // After reopening, every control again shows the table's text and enabled state, and the date
    // is back to 2001/07/07.
    for (const Control &c : Layout()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(child<QWidget>(c.name)), c.text);
        EXPECT_EQ(child<QWidget>(c.name)->isEnabled(), c.enabled);
    }
    EXPECT_EQ(child<QDateEdit>("DTPicker1")->date(), QDate(2001, 7, 7));
}

}  // namespace
}  // namespace orinote::test
