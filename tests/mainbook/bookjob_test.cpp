#include "mainwindowfixture.h"

#include "booktables.h"
#include "columnfile.h"
#include "workergate.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace orinote::test {
namespace {

class BookJobTest : public MainWindowTest {
protected:
    void writeBook(const QString &value, int rows)
    {
        for (int k = 0; k < 7; ++k) {
            const QString file = MainBookColumns()[static_cast<size_t>(k)].fileName;
            ASSERT_FALSE(WriteColumnFile(path(file), QStringList(rows, QStringLiteral("%1%2").arg(value).arg(k + 1))));
        }
    }
    BookJob *job() { return child<BookJob>(QStringLiteral("BookJob")); }
    QProgressDialog *shownDialog()
    {
        QProgressDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = window_.findChild<QProgressDialog *>(QStringLiteral("BookProgress"));
            return dialog && dialog->isVisible();
        }, 5000);
        return shown ? dialog : nullptr;
    }

    WorkerGate gate_;
};

// While a load runs nothing that would race with it can be clicked, the
// window does not close, and after half a second a dialog offers to stop;
// stopping leaves the lists as they were.
TEST_F(BookJobTest, ALoadStoppedHalfWayLeavesTheListsAndButtonsAsTheyWere)
{
    writeBook(QStringLiteral("old"), 2);
    click(QStringLiteral("Command2"));
    writeBook(QStringLiteral("new"), 3);
    job()->setObserver([this](BookProgress &) { gate_.pass(); });

    child<QAbstractButton>(QStringLiteral("Command2"))->click();
    ASSERT_TRUE(gate_.reached());
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_FALSE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_TRUE(child<QWidget>(QStringLiteral("Command6"))->isEnabled()) << "Help does not race";
    EXPECT_FALSE(window_.close()) << "the window stays while its book is being read";

    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->labelText().startsWith(QStringLiteral("読み込んでいます…\n"))) << dialog->labelText().toStdString();
    QPushButton *const stop = dialog->findChild<QPushButton *>(QStringLiteral("StopButton"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("中止"));
    stop->click();
    EXPECT_FALSE(stop->isEnabled()) << "stopping is asked once";
    gate_.open();
    ASSERT_TRUE(WaitForBookJob(&window_));

    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(values(k), QStringList(2, QStringLiteral("old%1").arg(k))) << k;
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_TRUE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_EQ(window_.findChild<QProgressDialog *>(), nullptr) << "the dialog goes with the work";

    job()->setObserver({});
    click(QStringLiteral("Command2"));
    EXPECT_EQ(values(7), QStringList(3, QStringLiteral("new7"))) << "a load let run shows the whole book";
}

// A first Load that is stopped leaves the book's buttons as they were: off.
TEST_F(BookJobTest, AFirstLoadStoppedEnablesNothing)
{
    writeBook(QStringLiteral("v"), 1);
    job()->setObserver([](BookProgress &progress) { progress.requestStop(); });
    click(QStringLiteral("Command2"));
    EXPECT_TRUE(values(1).isEmpty());
    for (const char *needsLoad : {"Command1", "Command3", "Command5", "Command8"})
        EXPECT_FALSE(child<QWidget>(needsLoad)->isEnabled()) << needsLoad;
}

TEST(ProgressText, TellsTheBytesDoneOfTheBytesInAll)
{
    EXPECT_EQ(ProgressText(QStringLiteral("保存しています…"), 3 << 20, 10 << 20),
              QStringLiteral("保存しています…\n3.0 MB / 10.0 MB"));
    EXPECT_EQ(ProgressText(QStringLiteral("x"), 12 << 20, 10 << 20), QStringLiteral("x\n10.0 MB / 10.0 MB"))
        << "an estimate never shows more done than in all";
}

}  // namespace
}  // namespace orinote::test
