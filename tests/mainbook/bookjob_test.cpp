/*
 * Tests that Load and Erase run as a background BookJob and that stopping them changes nothing.
 * While a job runs, the buttons that would race with it are off and the window refuses to close.
 * After a short wait a modal progress dialog with a stop button appears. The tests catch a job
 * part-way by giving the BookJob an observer that is called with a BookProgress on each progress
 * step, and they use gate_ to time it. The observer calls pass(), the test waits with reached()
 * and looks at the window, then calls open() and waits with WaitForBookJob. ProgressText's
 * formatting is checked separately.
 */
#include "mainwindowfixture.h"

#include "booktables.h"
#include "columnfile.h"
#include "filebytes.h"
#include "workergate.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

namespace orinote::test {
namespace {

class BookJobTest : public MainWindowTest {
protected:
    // Writes each of the seven column files with rows copies of value followed by the column's
    // number. For example, writeBook("old", 2) puts "old1","old1" in the first file and
    // "old7","old7" in the seventh. Each write's result must be false for the test to go on.
    void writeBook(const QString &value, int rows)
    {
        for (int k = 0; k < 7; ++k) {
            const QString file = MainBookColumns()[static_cast<size_t>(k)].fileName;
            ASSERT_FALSE(WriteColumnFile(path(file), QStringList(rows, QStringLiteral("%1%2").arg(value).arg(k + 1))));
        }
    }
    // The window's worker object; child() records a failure if it is missing.
    BookJob *job() { return child<BookJob>(QStringLiteral("BookJob")); }
    // Snapshot of what all seven lists show, in list order, for comparing before and after a job.
    std::vector<QStringList> allValues() const
    {
        std::vector<QStringList> all;
        for (int k = 1; k <= 7; ++k)
            all.push_back(values(k));
        return all;
    }
    // Polls for up to 5000 ms for the progress dialog to exist and be visible; qWaitFor keeps
    // processing events, so the dialog's delayed show can happen meanwhile. Returns null on
    // timeout, so callers assert before using it.
    QProgressDialog *shownDialog()
    {
        QProgressDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = window_.findChild<QProgressDialog *>(QStringLiteral("BookProgress"));
            return dialog && dialog->isVisible();
        }, 5000);
        return shown ? dialog : nullptr;
    }

    // Shared between the observer, which runs on the worker and calls pass(), and the test thread,
    // which calls reached() and later open().
    WorkerGate gate_;
};

// While a load runs nothing that would race with it can be clicked, the
// window does not close, and after half a second a dialog offers to stop;
// stopping leaves the lists as they were.
TEST_F(BookJobTest, ALoadStoppedHalfWayLeavesTheListsAndButtonsAsTheyWere)
{
    // The first load shows two "old" rows; the files are then replaced with 20000 rows each, so
    // the second load runs long enough to be caught.
    writeBook(QStringLiteral("old"), 2);
    click(QStringLiteral("Command2"));
    writeBook(QStringLiteral("new"), 20000);
    // Total on-disk size of the new book, which the dialog must show as its total.
    qint64 bookBytes = 0;
    for (const BookColumn &column : MainBookColumns())
        bookBytes += QFileInfo(path(column.fileName)).size();
    job()->setObserver([this](BookProgress &) { gate_.pass(); });

    // Clicks directly rather than through the fixture's click(), which would wait for the job to
    // finish.
    child<QAbstractButton>(QStringLiteral("Command2"))->click();
    ASSERT_TRUE(gate_.reached());
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_FALSE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_TRUE(child<QWidget>(QStringLiteral("Command6"))->isEnabled()) << "Help does not race";
    // close() returns false when the close is refused.
    EXPECT_FALSE(window_.close()) << "the window stays while its book is being read";

    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->labelText().startsWith(QStringLiteral("読み込んでいます…\n"))) << dialog->labelText().toStdString();
    // ProgressText with an empty caption gives "\n<done> / <total>". section('/', 1) keeps what
    // follows the slash, for example " 10.0 MB" for a 10 MiB book, so the label must end with the
    // whole book's size.
    EXPECT_TRUE(dialog->labelText().endsWith(ProgressText({}, 0, bookBytes).section(QLatin1Char('/'), 1)))
        << "the book's bytes, though each is counted and then read: " << dialog->labelText().toStdString();
    QPushButton *const stop = dialog->findChild<QPushButton *>(QStringLiteral("StopButton"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("中止"));
    stop->click();
    EXPECT_FALSE(stop->isEnabled()) << "stopping is asked once";
    // Lets the worker go on, so it sees the stop that was asked for.
    gate_.open();
    ASSERT_TRUE(WaitForBookJob(&window_));

    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(values(k), QStringList(2, QStringLiteral("old%1").arg(k))) << k;
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_TRUE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_EQ(window_.findChild<QProgressDialog *>(), nullptr) << "the dialog goes with the work";

    // With the observer cleared, the reload runs unobserved and must show all 20000 rows.
    job()->setObserver({});
    click(QStringLiteral("Command2"));
    EXPECT_EQ(values(7), QStringList(20000, QStringLiteral("new7"))) << "a load let run shows the whole book";
}

// A first Load that is stopped leaves the book's buttons as they were: off.
TEST_F(BookJobTest, AFirstLoadStoppedEnablesNothing)
{
    // The observer asks to stop at the first progress step, so the very first load stops; the
    // lists stay empty and the buttons that need a loaded book stay off.
    writeBook(QStringLiteral("v"), 1);
    job()->setObserver([](BookProgress &progress) { progress.requestStop(); });
    click(QStringLiteral("Command2"));
    EXPECT_TRUE(values(1).isEmpty());
    for (const char *needsLoad : {"Command1", "Command3", "Command5", "Command8"})
        EXPECT_FALSE(child<QWidget>(needsLoad)->isEnabled()) << needsLoad;
}

// Erase reads every column file to keep the book as a version, so it runs
// on the worker like a save: the window stays live, nothing races with it,
// and only the first file goes; the lists stay as they are.
TEST_F(BookJobTest, AnEraseRunsOnTheWorkerAndLeavesTheListsAlone)
{
    writeBook(QStringLiteral("v"), 2);
    click(QStringLiteral("Command2"));
    const auto lists = allValues();
    // Atomic because the worker writes it and the test thread reads it.
    std::atomic<QThread *> worker = nullptr;
    job()->setObserver([this, &worker](BookProgress &) {
        worker = QThread::currentThread();
        gate_.pass();
    });

    child<QAbstractButton>(QStringLiteral("Command5"))->click();
    ASSERT_TRUE(gate_.reached());
    // The observer ran on a thread other than the GUI thread.
    EXPECT_NE(worker.load(), QThread::currentThread());
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_FALSE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_FALSE(window_.close()) << "the window stays while its book is being erased";
    // While the worker is held at the gate, the first column file must still exist.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("net.data")))) << "nothing goes before the commit point";
    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->labelText().startsWith(QStringLiteral("消去しています…\n"))) << dialog->labelText().toStdString();
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("StopButton"))->isEnabled());
    EXPECT_EQ(allValues(), lists);
    gate_.open();
    ASSERT_TRUE(WaitForBookJob(&window_));

    EXPECT_TRUE(eraseFailures_.empty());
    // After the erase only the first file, net.data, is gone; net2.data and the lists are
    // untouched.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("net.data"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("net2.data"))));
    EXPECT_EQ(allValues(), lists) << "the window still shows every entry";
    for (const char *racing : {"Command2", "Command3", "Command1", "Command5", "Command4", "Command10", "Command7"})
        EXPECT_TRUE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_EQ(window_.findChild<QProgressDialog *>(), nullptr);
}

// A stop before the commit point leaves every file and the history as they
// were, whether the version was still being read or already staged.
TEST_F(BookJobTest, AnEraseStoppedBeforeItsCommitPointChangesNothing)
{
    writeBook(QStringLiteral("v"), 2);
    click(QStringLiteral("Command2"));
    // Register and then Save, so a history exists and must come through every stopped erase
    // unchanged.
    click(QStringLiteral("Command3"));
    click(QStringLiteral("Command1"));  // a history to keep intact
    ASSERT_TRUE(saveFailures_.empty());
    // Whole-directory snapshot, compared after each case, so any file written, moved or removed
    // fails the test.
    const auto files = SnapshotTree(dir_.path());
    const auto lists = allValues();
    const struct {
        const char *when;
        int stopAtStep;                 // the progress step that asks to stop, or
        std::optional<SaveStep> stopAt;  // the step on disk that does
    } cases[] = {
        {"while reading the first column", 1, std::nullopt},
        {"while reading the last column", 7, std::nullopt},
        {"with the version staged, before the record", 0, SaveStep::SyncVersions},
    };
    // Each case counts progress steps in a fresh local. stopAtStep 0 never matches, and an empty
    // stopAt never matches a SaveStep, so each case stops in exactly one way.
    for (const auto &c : cases) {
        int steps = 0;
        BookProgress *running = nullptr;  // both run on the worker
        // c is captured by copy; steps and running are captured by reference and read back after
        // the click.
        job()->setObserver([&steps, &running, c](BookProgress &progress) {
            running = &progress;
            if (++steps == c.stopAtStep)
                progress.requestStop();
        });
        window_.setStepHook([&running, c](SaveStep step, const QString &) {
            // running is set by the observer before any step hook fires with it non-null, so the
            // stop reaches the job that is running.
            if (step == c.stopAt && running)
                running->requestStop();
            return 0;
        });
        click(QStringLiteral("Command5"));
        // A stop asked at step 1 or 7 must leave the count there. In the staged case, all seven
        // columns have been read, so the count is 7.
        EXPECT_EQ(steps, c.stopAtStep > 0 ? c.stopAtStep : 7) << c.when << ": nothing read past the stop";
        EXPECT_TRUE(eraseFailures_.empty()) << c.when << ": a stop is no failure";
        EXPECT_EQ(SnapshotTree(dir_.path()), files) << c.when;
        EXPECT_EQ(allValues(), lists) << c.when;
    }
    job()->setObserver({});
    window_.setStepHook({});
}

// 3 << 20 is 3 MiB, shown as "3.0 MB". 12 << 20 done of 10 << 20 is clamped to the total, so it
// shows "10.0 MB / 10.0 MB".
TEST(ProgressText, TellsTheBytesDoneOfTheBytesInAll)
{
    EXPECT_EQ(ProgressText(QStringLiteral("保存しています…"), 3 << 20, 10 << 20),
              QStringLiteral("保存しています…\n3.0 MB / 10.0 MB"));
    EXPECT_EQ(ProgressText(QStringLiteral("x"), 12 << 20, 10 << 20), QStringLiteral("x\n10.0 MB / 10.0 MB"))
        << "an estimate never shows more done than in all";
}

}  // namespace
}  // namespace orinote::test
