/*
 * Tests Load, Save and Erase of the SecondStage book as jobs of the window's BookJob child while
 * the window keeps running. A WorkerGate pauses each job. A progress observer or the fixture's
 * stepHook calls gate.pass() from the job. The test waits on gate.reached(), then checks the
 * clock, the disabled buttons, the refused close and the progress dialog. Finally it calls
 * gate.open() and waits with WaitForBookJob. A stop clicked before the commit point is expected to
 * leave the folder as it was, and one clicked after it is expected to change nothing.
 */
#include "secondstagefixture.h"

#include "workergate.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace orinote::test {
namespace {

// Load and Save of the SecondStage book run while the window stays live:
// the clock goes on ticking, and a save stops only before its commit point.
class SecondStageJobTest : public SecondStageTest {
protected:
    // The job is found by object name, so each call returns the current window's job.
    BookJob *job() const { return child<BookJob>(QStringLiteral("BookJob")); }
    QProgressDialog *shownDialog() const
    {
        // The dialog is looked up again on every poll because it may not exist yet. It is null if
        // it is not visible within 5 s, so callers assert on it before use.
        QProgressDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = window->findChild<QProgressDialog *>(QStringLiteral("BookProgress"));
            return dialog && dialog->isVisible();
        }, 5000);
        return shown ? dialog : nullptr;
    }
    // A loaded book with one saved row, so that its history exists.
    void saveOneRow()
    {
        click("Command1");
        type("Text1", QStringLiteral("first"));
        click("Command2");
        click("Command3");
        ASSERT_TRUE(saveFailures.empty());
        // After this, file 3 holds only "first", while list 3 also holds the unsaved "second".
        type("Text1", QStringLiteral("second"));
        click("Command2");
    }

    WorkerGate gate;
};

TEST_F(SecondStageJobTest, TheClockTicksAndNothingRacesWhileALoadRuns)
{
    job()->setObserver([this](BookProgress &) { gate.pass(); });
    // The button is clicked directly so that the test can act while the job is held at the gate.
    child<QAbstractButton>("Command1")->click();
    ASSERT_TRUE(gate.reached());

    EXPECT_TRUE(tickAt(QTime(10, 20, 30))) << "the clock box changes while the book is read";
    for (const char *racing : {"Command1", "Command2", "Command3", "Command4", "Command7", "Command6"})
        EXPECT_FALSE(child<QWidget>(racing)->isEnabled()) << racing;
    // close() returning false means the window refused to close while the job ran.
    EXPECT_FALSE(window->close());
    gate.open();
    ASSERT_TRUE(WaitForBookJob(window.get()));
    // After the job, every button checked above, plus Command5, is enabled again.
    for (const char *ready : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command7", "Command6"})
        EXPECT_TRUE(child<QWidget>(ready)->isEnabled()) << ready;
}

// Disabling the focused Load button moves the focus on; it comes back.
TEST_F(SecondStageJobTest, TheFocusReturnsToLoadOnceTheLoadIsDone)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Load is clicked while focused. Its disabling moves the focus away, and the expectation is
    // that it returns once the load is done.
    child<QWidget>("Command1")->setFocus();
    click("Command1");
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("Command1"));
}

TEST_F(SecondStageJobTest, ASaveStoppedBeforeItsCommitPointLeavesEveryFileAsItWas)
{
    saveOneRow();
    const auto before = SnapshotDir(dir.path());
    job()->setObserver([this](BookProgress &) { gate.pass(); });

    child<QAbstractButton>("Command3")->click();
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(tickAt(QTime(11, 0, 0)));
    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The label starts with the saving text and a line break. Stop is clicked while the job is
    // still held at the gate.
    EXPECT_TRUE(dialog->labelText().startsWith(QStringLiteral("保存しています…\n"))) << dialog->labelText().toStdString();
    dialog->findChild<QPushButton *>(QStringLiteral("StopButton"))->click();
    gate.open();
    ASSERT_TRUE(WaitForBookJob(window.get()));

    EXPECT_TRUE(saveFailures.empty()) << "a stop is no failure";
    // A stopped save leaves the folder exactly as it was, with no staged file left behind.
    EXPECT_EQ(SnapshotDir(dir.path()), before) << "no file changed, nothing staged is left";
    EXPECT_EQ(values(3), QStringList({"first", "second"})) << "the lists keep the unsaved row";
}

// Past the commit point the save is finished whatever the user clicks: the
// dialog says so and its stop button is off.
TEST_F(SecondStageJobTest, ASavePastItsCommitPointIsFinished)
{
    // The hook holds the save at its PublishVersion step and returns 0, so the step itself
    // succeeds. The window is reopened so the hook applies before the row is saved.
    stepHook = [this](SaveStep step, const QString &) {
        if (step == SaveStep::PublishVersion)
            gate.pass();
        return 0;
    };
    window = open();
    saveOneRow();

    child<QAbstractButton>("Command3")->click();
    ASSERT_TRUE(gate.reached());
    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    QPushButton *const stop = dialog->findChild<QPushButton *>(QStringLiteral("StopButton"));
    // Past the commit point, the label switches to the finishing text and Stop is disabled. A
    // click on it still changes nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->labelText().startsWith(QStringLiteral("保存を仕上げています…")); }))
        << dialog->labelText().toStdString();
    EXPECT_FALSE(stop->isEnabled());
    stop->click();
    gate.open();
    ASSERT_TRUE(WaitForBookJob(window.get()));

    EXPECT_TRUE(saveFailures.empty());
    // The file ends with both rows, each quoted and ending in CRLF.
    EXPECT_EQ(ReadBytes(dir.filePath("secondstage3.data")), "\"first\"\r\n\"second\"\r\n");
}

// The clock goes on while an erase reads the book for its version; stopped
// from the dialog before the commit point, it changes no file.
TEST_F(SecondStageJobTest, AnEraseStoppedFromItsDialogLeavesEveryFileAsItWas)
{
    saveOneRow();
    // The second row is saved too, so the history exists when the erase begins.
    click("Command3");
    ASSERT_TRUE(saveFailures.empty());
    // SnapshotTree is used here instead of SnapshotDir, to match the expectation below that the
    // history stays unchanged as well.
    const auto before = SnapshotTree(dir.path());
    job()->setObserver([this](BookProgress &) { gate.pass(); });

    child<QAbstractButton>("Command4")->click();
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(tickAt(QTime(12, 34, 56))) << "the clock box changes while the book is erased";
    for (const char *racing : {"Command1", "Command2", "Command3", "Command4", "Command7", "Command6"})
        EXPECT_FALSE(child<QWidget>(racing)->isEnabled()) << racing;
    EXPECT_FALSE(window->close());
    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->labelText().startsWith(QStringLiteral("消去しています…\n"))) << dialog->labelText().toStdString();
    dialog->findChild<QPushButton *>(QStringLiteral("StopButton"))->click();
    gate.open();
    ASSERT_TRUE(WaitForBookJob(window.get()));

    EXPECT_TRUE(eraseFailures.empty()) << "a stop is no failure";
    EXPECT_EQ(SnapshotTree(dir.path()), before) << "no file changed, the history neither";
    EXPECT_EQ(values(3), QStringList({"first", "second"}));
}

TEST_F(SecondStageJobTest, AnErasePastItsCommitPointIsFinished)
{
    // The erase is held at its RemoveColumn step, past its commit point.
    stepHook = [this](SaveStep step, const QString &) {
        if (step == SaveStep::RemoveColumn)
            gate.pass();
        return 0;
    };
    window = open();
    saveOneRow();
    click("Command3");

    child<QAbstractButton>("Command4")->click();
    ASSERT_TRUE(gate.reached());
    QProgressDialog *const dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    QPushButton *const stop = dialog->findChild<QPushButton *>(QStringLiteral("StopButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->labelText().startsWith(QStringLiteral("消去を仕上げています…")); }))
        << dialog->labelText().toStdString();
    EXPECT_FALSE(stop->isEnabled());
    stop->click();
    gate.open();
    ASSERT_TRUE(WaitForBookJob(window.get()));

    EXPECT_TRUE(eraseFailures.empty());
    // As with an unpaused erase, only the first file is expected to be gone, and the lists keep
    // their rows.
    EXPECT_FALSE(QFile::exists(dir.filePath("secondstage.data")));
    EXPECT_TRUE(QFile::exists(dir.filePath("secondstage2.data")));
    EXPECT_EQ(values(1).size(), 2) << "the lists stay as they are";
}

}  // namespace
}  // namespace orinote::test
