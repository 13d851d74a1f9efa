#include "secondstagefixture.h"

#include <QSignalSpy>
#include <QTimer>

namespace orinote::test {
namespace {

// Ten ticks a second for five seconds: the clock box is written once a
// second, when the time it shows changes. A write drops a selection made in
// the box, so a tick within the same second must leave the box alone.
// (That the writes are not told to screen readers is checked through AT-SPI
// by the real-window test.)
TEST_F(SecondStageTest, ClockBoxIsWrittenOnlyWhenTheSecondChanges)
{
    QLineEdit *const clockBox = child<QLineEdit>(QStringLiteral("Text22"));
    QTimer *const timer = window->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(tickAt(QTime(12, 0, 0, 0)));
    QSignalSpy writes(clockBox, &QLineEdit::textChanged);
    int rewrites = 0;
    for (int tenth = 1; tenth <= 50; ++tenth) {
        clockBox->setSelection(0, 2);
        now = QTime(12, 0, 0, 0).addMSecs(100 * tenth);
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        const bool newSecond = tenth % 10 == 0;
        if (!clockBox->hasSelectedText() && !newSecond)
            ++rewrites;
    }
    EXPECT_EQ(clockBox->text(), "12:00:05");
    EXPECT_EQ(writes.size(), 5);
    EXPECT_EQ(rewrites, 0) << "ticks that wrote the same time again";
}

// A screen reader finds each entry box by the row it stands in.
TEST_F(SecondStageTest, EntryBoxesAreDescribedByTheirRowOnScreen)
{
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const QLineEdit *const title = child<QLineEdit>(QStringLiteral("Text%1").arg(row));
        const QLineEdit *const content = child<QLineEdit>(QStringLiteral("Text%1").arg(row + 5));
        EXPECT_EQ(title->accessibleDescription(), QStringLiteral("%1行目のタイトル").arg(row));
        EXPECT_EQ(content->accessibleDescription(), QStringLiteral("%1行目の内容").arg(row));
        EXPECT_EQ(title->accessibleName(), "タイトル");
        EXPECT_EQ(content->accessibleName(), "内　容");
        // Each box stands in its row: the row below starts under it.
        if (row < 5) {
            const QLineEdit *const below = child<QLineEdit>(QStringLiteral("Text%1").arg(row + 1));
            EXPECT_GE(below->y(), title->y() + title->height() - 1);
            EXPECT_EQ(content->y(), title->y());
        }
    }
}

}  // namespace
}  // namespace orinote::test
