// The date picker and the lists as the keyboard meets them: the calendar
// opens from the keyboard, the date keeps clear of the arrow, a focused list
// shows it.
#include "listlooks.h"
#include "secondstagefixture.h"

#include <QCalendarWidget>
#include <QImage>
#include <QKeyEvent>

namespace orinote::test {
namespace {

// The window is shown and activated before each test, because focus and key clicks only reach an
// active window.
class SecondStageKeysTest : public SecondStageTest {
protected:
    void SetUp() override
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QDateEdit *picker() const { return child<QDateEdit>(QStringLiteral("DTPicker1")); }

    // Returns the visible calendar among the picker's children, or null while the popup is closed.
    // Callers poll it because the popup opens and closes asynchronously.
    QCalendarWidget *shownCalendar() const
    {
        for (QCalendarWidget *calendar : picker()->findChildren<QCalendarWidget *>())
            if (calendar->isVisible())
                return calendar;
        return nullptr;
    }
};

TEST_F(SecondStageKeysTest, AltDownAndF4OpenTheCalendarAndChangeNoDate)
{
    // Alt+Down and F4 must each open the calendar and keep 2001/07/07. Escape closes it again
    // before the next key.
    for (const QKeyCombination key : {QKeyCombination(Qt::AltModifier, Qt::Key_Down), QKeyCombination(Qt::Key_F4)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        picker()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker()->hasFocus(); }));
        QTest::keyClick(picker(), key.key(), key.keyboardModifiers());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownCalendar() != nullptr; }, 2000));
        EXPECT_EQ(picker()->date(), QDate(2001, 7, 7));
        EXPECT_EQ(shownCalendar()->selectedDate(), QDate(2001, 7, 7));
        QTest::keyClick(shownCalendar(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownCalendar() == nullptr; }, 2000));
    }
    // Down alone still steps the section under the cursor.
    picker()->setFocus();
    picker()->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(picker(), Qt::Key_Down);
    // Down on the year section steps 2001 back to 2000 and opens no calendar.
    EXPECT_EQ(picker()->date(), QDate(2000, 7, 7));
    EXPECT_EQ(shownCalendar(), nullptr);
}

// The whole date shows, and its last digit stands clear of the arrow button.
TEST_F(SecondStageKeysTest, TheDateKeepsClearOfTheArrow)
{
    QLineEdit *const text = picker()->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text(), "2001/07/07");

    const QMargins margins = text->textMargins();
    // The room is the contents width minus the text margins, minus the 2 pixels QLineEdit keeps on
    // each side. The full date's advance must fit within it.
    const int room = text->contentsRect().width() - margins.left() - margins.right() - 2 * 2;  // QLineEdit's own
    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), room);

    // The grab is in device pixels, so every coordinate is scaled by the ratio. The rightmost dark
    // pixel (gray below 128) left of the arrow, within the text's rows, marks where the ink ends.
    const QImage shot = picker()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const int arrowLeft = text->geometry().right() + 1;
    int lastInk = -1;
    for (int x = 0; x < qRound(arrowLeft * ratio); ++x)
        for (int y = qRound(text->geometry().top() * ratio); y < qRound(text->geometry().bottom() * ratio); ++y)
            if (qGray(shot.pixel(x, y)) < 128)
                lastInk = x;
    ASSERT_GE(lastInk, 0) << "no text drawn";
    // The gap must be at least 3 logical pixels. At ratio 2 that means 6 device pixels between the
    // last ink and the arrow.
    EXPECT_GE(arrowLeft * ratio - lastInk, 3 * ratio) << "ink ends at " << lastInk << ", arrow at " << arrowLeft;
}

TEST_F(SecondStageKeysTest, AFocusedEmptyListShows)
{
    for (int column = 1; column <= 12; ++column) {
        SCOPED_TRACE(column);
        // Each of the twelve lists is checked while still empty, since nothing has been loaded.
        ExpectFocusShows(list(column), child<QLineEdit>(QStringLiteral("Text1")));
    }
}

}  // namespace
}  // namespace orinote::test
