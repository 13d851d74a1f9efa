/*
 * Checks that Form1 is built as designed. Each control's widget class, place and size (given in
 * twips and converted with TwipsRect), enabled state, caption and tooltip are compared with the
 * Layout table, with IsKind deciding whether a widget matches its Kind. Further tests cover the
 * window's size, flags and centring, its colours, fonts and picture, that resizing moves nothing
 * and that maximising is undone. They also check the accessible names, and that the tab order
 * matches TabSequence before and after a load, when the disabled buttons rejoin it.
 */
#include "mainwindowfixture.h"

#include "tabwalk.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace orinote::test {
namespace {

// Each kind maps to one widget check in IsKind.
enum class Kind { BarButton, PlainButton, List, Field, ConversionBox, Label, Picture };

// One control as it is created. Labels give the size of their caption.
struct Control {
    // Object name, looked up as a direct child of the window.
    const char *name;
    Kind kind;
    // Design rectangle in twips as x, y, width, height; TwipsRect turns it into pixels.
    QRect twips;
    // State at creation. Register, Save, Erase and the bar's Clear start off until a load.
    bool enabled;
    // Compared with ShownText, so it is the text the control shows: a button's caption, a field's
    // text, a label's words.
    QString caption;
    // An empty string means the control has no tooltip.
    QString toolTip;
};

// Holds every direct child of the window. The first test counts them, so a new control needs a row
// here.
const Control Layout[] = {
    {"Command2", Kind::BarButton, {0, 0, 735, 855}, true, "読込", "データを読み込みます"},
    {"Command3", Kind::BarButton, {720, 0, 735, 855}, false, "登録", "データを登録します"},
    {"Command1", Kind::BarButton, {1440, 0, 735, 855}, false, "保存", "データを保存します"},
    {"Command5", Kind::BarButton, {2160, 0, 855, 855}, false, "消去", "データをすべて消去します"},
    {"Command8", Kind::BarButton, {3000, 0, 855, 855}, false, "クリアー", "登録欄のクリアーをします"},
    {"Command6", Kind::BarButton, {3840, 0, 855, 855}, true, "ヘルプ", "使い方、このソフトについて説明します"},
    {"Command4", Kind::BarButton, {4680, 0, 855, 855}, true, "終了", "Orinoteを終了します"},
    {"Command10", Kind::BarButton, {5520, 0, 855, 855}, true, "Second", "SecondStageに行きます。"},
    {"List1", Kind::List, {0, 1200, 1575, 1830}, true, "", ""},
    {"List2", Kind::List, {1560, 1200, 2775, 1830}, true, "", ""},
    {"List3", Kind::List, {4320, 1200, 2775, 1830}, true, "", ""},
    {"List4", Kind::List, {0, 3360, 4575, 1830}, true, "", ""},
    {"List5", Kind::List, {4560, 3360, 2535, 1830}, true, "", ""},
    {"List6", Kind::List, {0, 5520, 2535, 1830}, true, "", ""},
    {"List7", Kind::List, {2520, 5520, 4575, 1830}, true, "", ""},
    {"Label1(1)", Kind::Label, {0, 960, 360, 180}, true, "名前", ""},
    {"Label2(1)", Kind::Label, {1560, 960, 510, 180}, true, "E-mail", ""},
    {"Label3(1)", Kind::Label, {5040, 960, 660, 180}, true, "E-mail(2", ""},
    {"Label4(1)", Kind::Label, {0, 3120, 330, 180}, true, "URL", ""},
    {"Label5(3)", Kind::Label, {4560, 3120, 525, 180}, true, "その他", ""},
    {"Label5(5)", Kind::Label, {0, 5280, 525, 180}, true, "その他", ""},
    {"Label5(4)", Kind::Label, {2520, 5280, 525, 180}, true, "その他", ""},
    {"Text1", Kind::Field, {8040, 120, 3255, 270}, true, "NotData", ""},
    {"Text2", Kind::Field, {8040, 360, 3255, 270}, true, "NotData", ""},
    {"Text3", Kind::Field, {8040, 600, 3255, 270}, true, "NotData", ""},
    {"Text4", Kind::Field, {8040, 840, 3255, 270}, true, "NotData", ""},
    {"Text5", Kind::Field, {8040, 1080, 3255, 270}, true, "NotData", ""},
    {"Text6", Kind::Field, {8040, 1320, 3255, 270}, true, "NotData", ""},
    {"Text7", Kind::Field, {8040, 1560, 3255, 270}, true, "NotData", ""},
    {"Label1(0)", Kind::Label, {7200, 120, 360, 180}, true, "名前", ""},
    {"Label2(0)", Kind::Label, {7200, 360, 510, 180}, true, "E-mail", ""},
    {"Label3(0)", Kind::Label, {7200, 600, 660, 180}, true, "E-mail(2", ""},
    {"Label4(0)", Kind::Label, {7200, 840, 330, 180}, true, "URL", ""},
    {"Label5(0)", Kind::Label, {7200, 1080, 525, 180}, true, "その他", ""},
    {"Label5(1)", Kind::Label, {7200, 1320, 525, 180}, true, "その他", ""},
    {"Label5(2)", Kind::Label, {7200, 1560, 525, 180}, true, "その他", ""},
    {"Image1", Kind::Picture, {7800, 1800, 3435, 3570}, true, "", ""},
    {"Label6", Kind::Label, {7200, 5160, 1155, 180}, true, "テキストに変換", ""},
    {"Command7", Kind::PlainButton, {8640, 5040, 1095, 375}, true, "変換ボタン", "テキストに変換します"},
    {"Command9", Kind::PlainButton, {9960, 5040, 1095, 375}, true, "クリアー", ""},
    {"Text8", Kind::ConversionBox, {7200, 5520, 4095, 1815}, true, "", ""},
};

// The focus sequence of the tab positions 0 to 39, labels and the picture
// left out since they never take the focus.
const QStringList TabSequence{
    "Text1", "Text2", "Command1", "Command2", "Command3", "List1", "Command4", "Command5",
    "Text3", "Text4", "Text5", "Text6", "Text7", "Command6", "List2", "List3", "List4",
    "List5", "List6", "List7", "Text8", "Command7", "Command8", "Command9", "Command10"};

// Checks a widget against a kind by its class, plus the looks that tell kinds sharing a class
// apart.
bool IsKind(const QWidget *widget, Kind kind)
{
    switch (kind) {
    case Kind::BarButton: {
        const auto *button = qobject_cast<const QToolButton *>(widget);
        // Bar buttons are tool buttons with their text under a set 32×32 icon.
        return button && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon
               && button->iconSize() == QSize(32, 32) && !button->icon().isNull();
    }
    case Kind::PlainButton: return qobject_cast<const QPushButton *>(widget) != nullptr;
    case Kind::List: return qobject_cast<const QListView *>(widget) != nullptr;
    case Kind::Field: return qobject_cast<const QLineEdit *>(widget) != nullptr;
    case Kind::ConversionBox: return qobject_cast<const QPlainTextEdit *>(widget) != nullptr;
    case Kind::Label:
    // Labels and the picture are both focusless QLabels, told apart by the pixmap: the picture
    // must have one and a label must not.
    case Kind::Picture: {
        const auto *label = qobject_cast<const QLabel *>(widget);
        return label && label->focusPolicy() == Qt::NoFocus
               && (kind == Kind::Picture) == !label->pixmap().isNull();
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

TEST_F(MainWindowTest, EveryControlIsCreatedAsLaidOut)
{
    for (const Control &c : Layout) {
        SCOPED_TRACE(c.name);
        const QWidget *widget = child(QString::fromUtf8(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(IsKind(widget, c.kind));
        const QRect expected = TwipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height());
        // Labels are sized by their font, so only the position is exact. Width may differ by 3
        // pixels and height by 1. Labels must also be transparent, so the window colour shows
        // behind them.
        if (c.kind == Kind::Label) {
            // Sized by the font: allow a few pixels against the design sizes.
            EXPECT_EQ(widget->pos(), expected.topLeft());
            EXPECT_NEAR(widget->width(), expected.width(), 3);
            EXPECT_NEAR(widget->height(), expected.height(), 1);
            EXPECT_TRUE(widget->testAttribute(Qt::WA_TranslucentBackground));
            EXPECT_FALSE(widget->autoFillBackground());
        } else {
            EXPECT_EQ(widget->geometry(), expected);
        }
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        EXPECT_EQ(ShownText(widget), c.caption);
        EXPECT_EQ(widget->toolTip(), c.toolTip);
    }
    // Compares the number of direct children with the table's row count, catching a control the
    // table lacks; std::ssize gives a signed size to compare with qsizetype.
    EXPECT_EQ(window_.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), std::ssize(Layout)) << "a control too many";
}

TEST_F(MainWindowTest, WindowIsTheDesignedFrame)
{
    EXPECT_EQ(window_.objectName(), "Form1");
    EXPECT_EQ(window_.windowTitle(), "Orinote Vre3.01");
    // Client size in pixels, whatever the screen.
    EXPECT_EQ(window_.size(), QSize(753, 494));
    EXPECT_FALSE(window_.windowIcon().isNull());
    const Qt::WindowFlags flags = window_.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window_.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "resizable";

    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const QRect screen = window_.screen()->availableGeometry();
    // The frame's centre must be within 1 pixel (Manhattan distance) of the available screen
    // area's centre, which allows for halving an odd size.
    EXPECT_LE((window_.frameGeometry().center() - screen.center()).manhattanLength(), 1);
}

// Window managers that ignore the missing maximise box (openbox) may still
// maximise; the window undoes it.
TEST_F(MainWindowTest, MaximisingIsUndoneMinimisingIsNot)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const QRect before = window_.geometry();
    // Both maximised and full-screen must come back to no state with the geometry unchanged;
    // minimising must stay.
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        window_.setWindowState(state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.windowState() == Qt::WindowNoState; }))
            << "state " << state;
        EXPECT_EQ(window_.geometry(), before);
    }
    window_.setWindowState(Qt::WindowMinimized);
    // One pass of the event loop so the minimise takes effect before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_.isMinimized());
}

TEST_F(MainWindowTest, ResizingMovesNoControl)
{
    std::vector<QRect> before;
    const QList<QWidget *> controls = window_.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *w : controls)
        before.push_back(w->geometry());
    // One size smaller and one larger than 753×494; every direct child must keep its geometry,
    // since nothing is laid out relative to the window.
    for (const QSize size : {QSize(300, 200), QSize(1100, 800)}) {
        window_.resize(size);
        for (qsizetype i = 0; i < controls.size(); ++i)
            EXPECT_EQ(controls[i]->geometry(), before[static_cast<size_t>(i)]) << controls[i]->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, ColoursFontAndPicture)
{
    EXPECT_EQ(window_.palette().color(QPalette::Window), QColor(192, 192, 255));
    EXPECT_TRUE(window_.autoFillBackground());
    for (int k = 1; k <= 7; ++k) {
        const QColor base = list(k)->palette().color(QPalette::Base);
        // Lists 1 to 4 have a white base; lists 5 to 7 keep the application's.
        if (k <= 4)
            EXPECT_EQ(base, QColor(Qt::white)) << k;
        else
            EXPECT_EQ(base, QApplication::palette().color(QPalette::Base)) << k;
    }
    EXPECT_EQ(child(QStringLiteral("Command10"))->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_EQ(child(QStringLiteral("Command6"))->palette().color(QPalette::Button),
              QApplication::palette().color(QPalette::Button));

    const auto *text8 = child<QPlainTextEdit>(QStringLiteral("Text8"));
    // font() reports the family asked for, while fontInfo() reports the one in use, which must be
    // IPAPGothic, the same family as the fields.
    EXPECT_EQ(text8->font().family(), "ＭＳ Ｐゴシック");
    EXPECT_DOUBLE_EQ(text8->font().pointSizeF(), 9.75);
    EXPECT_EQ(text8->fontInfo().family(), "IPAPGothic") << "falls back to the interface font";
    EXPECT_EQ(text8->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text8->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(text8->isReadOnly());
    EXPECT_EQ(field(1)->fontInfo().family(), "IPAPGothic");

    const QImage keyboard = child<QLabel>(QStringLiteral("Image1"))->pixmap().toImage();
    EXPECT_EQ(keyboard.size(), QSize(229, 238));
    // The top-left pixel is fully transparent and the pixel at (114, 150) fully opaque.
    EXPECT_EQ(qAlpha(keyboard.pixel(0, 0)), 0) << "the window colour shows through";
    EXPECT_EQ(qAlpha(keyboard.pixel(114, 150)), 255) << "the keyboard itself is opaque";
}

TEST_F(MainWindowTest, ListsAndFieldsCarryTheirColumnsName)
{
    const QStringList captions{"名前", "E-mail", "E-mail(2", "URL", "その他", "その他", "その他"};
    QStringList descriptions;
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(list(k)->accessibleName(), captions[k - 1]);
        EXPECT_EQ(field(k)->accessibleName(), captions[k - 1]);
        // A column's list and field share a description, and removing duplicates must leave seven,
        // so each column's description differs from the others.
        EXPECT_EQ(list(k)->accessibleDescription(), field(k)->accessibleDescription());
        descriptions.append(list(k)->accessibleDescription());
    }
    descriptions.removeDuplicates();
    EXPECT_EQ(descriptions.size(), 7) << "the three その他 columns are told apart";
}

TEST_F(MainWindowTest, FocusStartsInText1AndTabFollowsTheDesignedOrder)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    EXPECT_EQ(QApplication::focusWidget(), field(1));

    // Before a load the four disabled buttons drop out of the tab chain. Text1 is added at the
    // end, so size()-1 tab presses must bring the focus back to Text1: 25 minus 4 plus 1 gives 22
    // names and 21 presses. After the load it is 26 names and 25 presses.
    QStringList beforeLoad = TabSequence;
    for (const char *disabled : {"Command1", "Command3", "Command5", "Command8"})
        beforeLoad.removeOne(QString::fromLatin1(disabled));
    beforeLoad.append("Text1");
    EXPECT_EQ(TabWalk(&window_, field(1), beforeLoad.size() - 1), beforeLoad);

    click(QStringLiteral("Command2"));
    QStringList afterLoad = TabSequence;
    afterLoad.append("Text1");
    EXPECT_EQ(TabWalk(&window_, field(1), afterLoad.size() - 1), afterLoad);
}

}  // namespace
}  // namespace orinote::test
