// Where the keyboard is in the main window: F1 presses ヘルプ, and the lists
// show their focus and the row it is on.
#include "filebytes.h"
#include "listlooks.h"
#include "mainwindowfixture.h"

#include <QTest>
#include <QtMath>

namespace orinote::test {
namespace {

class MainWindowKeysTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // The row as drawn, in the list's own pixels.
    QImage row(QListView *view, int at)
    {
        const QRect inView = view->visualRect(view->model()->index(at, 0))
                                 .translated(view->viewport()->geometry().topLeft());
        const QImage shot = view->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return shot.copy(QRect(inView.topLeft() * ratio, inView.size() * ratio));
    }
};

TEST_F(MainWindowKeysTest, F1PressesHelpFromAnyControl)
{
    for (QWidget *from : {static_cast<QWidget *>(field(3)), static_cast<QWidget *>(list(2))}) {
        SCOPED_TRACE(from->objectName().toStdString());
        MoveFocus(from);
        const size_t before = helpOwners_.size();
        QTest::keyClick(from, Qt::Key_F1);
        ASSERT_EQ(helpOwners_.size(), before + 1);
        EXPECT_EQ(helpOwners_.back(), &window_);
    }
}

TEST_F(MainWindowKeysTest, AFocusedEmptyListShows)
{
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        ExpectFocusShows(list(k), field(1));
    }
}

// Tabbing into a loaded list marks its first row without selecting it; the
// mark is plain to see and looks nothing like the selection Space makes.
TEST_F(MainWindowKeysTest, TheRowWithTheFocusIsMarkedNotSelected)
{
    for (const QString &name : {QStringLiteral("net.data"), QStringLiteral("net2.data"), QStringLiteral("net3.data"),
                                QStringLiteral("net4.data"), QStringLiteral("net5.data"), QStringLiteral("net6.data"),
                                QStringLiteral("net7.data")})
        WriteBytes(path(name), "\"Alpha\"\r\n\"Beta\"\r\n");
    click("Command2");
    QListView *const view = list(1);
    ASSERT_EQ(values(1), QStringList({"Alpha", "Beta"}));

    MoveFocus(field(1));
    const QImage plain = row(view, 0);
    MoveFocus(view);
    ASSERT_EQ(view->currentIndex().row(), 0);
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    const QImage marked = row(view, 0);

    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_EQ(view->selectionModel()->selectedIndexes().size(), 1);
    const QImage selected = row(view, 0);

    const qreal ratio = marked.devicePixelRatio();
    const int width = qRound(view->visualRect(view->model()->index(0, 0)).width() * ratio);
    const int area = marked.width() * marked.height();
    const int edge = qCeil(3 * ratio);
    const QRect inside = marked.rect().adjusted(edge, edge, -edge, -edge);
    // An outline one can see, round a row whose inside stays as it was: a
    // tint there would pass for a selection.
    EXPECT_GE(DifferingPixels(plain, marked), width);
    EXPECT_EQ(DifferingPixels(plain.copy(inside), marked.copy(inside)), 0);
    // A selection fills the row.
    EXPECT_GE(DifferingPixels(marked, selected), area / 2);
}

}  // namespace
}  // namespace orinote::test
