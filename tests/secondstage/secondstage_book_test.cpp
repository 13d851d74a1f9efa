/*
 * Tests the SecondStage book: twelve columns, each kept in its own file in the fixture's temporary
 * folder dir and shown in its own list. Load reads the files into the lists. Register appends one
 * row built from the date picker, the clock box and the ten entry boxes. Save writes the files and
 * Erase removes them. The tests press buttons and fill boxes by object name through the fixture's
 * click and type, set the clock with tickAt, and read the lists back with values and allValues.
 * Refused text and failed saves or erases land in refusals, saveFailures and eraseFailures, which
 * the tests inspect.
 */
#include "secondstagefixture.h"

#include "bookmessages.h"
#include "longtext.h"

#include <QApplication>
#include <QClipboard>

#include <cerrno>
#include <map>

namespace orinote::test {
namespace {

// Index k names the file of column k+1, so kFiles[2] holds column 3, the first title. Only the
// first name carries no number.
const QStringList kFiles{"secondstage.data",   "secondstage2.data",  "secondstage3.data",
                         "secondstage4.data",  "secondstage5.data",  "secondstage6.data",
                         "secondstage7.data",  "secondstage8.data",  "secondstage9.data",
                         "secondstage10.data", "secondstage11.data", "secondstage12.data"};

TEST(Stamps, HaveFixedFormsWhateverTheLocale)
{
    const std::vector<std::pair<QDate, QString>> dates{
        {QDate(2001, 7, 7), "2001/07/07"},
        {QDate(1601, 1, 1), "1601/01/01"},
        {QDate(9999, 12, 31), "9999/12/31"},
    };
    const std::vector<std::pair<QTime, QString>> times{
        {QTime(9, 5, 3), "9:05:03"},
        {QTime(0, 0, 0), "0:00:00"},
        {QTime(23, 59, 59, 999), "23:59:59"},
    };
    // EXPECT_EQ does not return on failure, so the restore below always runs and no later test
    // inherits the US locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto &[date, text] : dates)
        EXPECT_EQ(DateText(date), text);
    for (const auto &[time, text] : times)
        EXPECT_EQ(TimeText(time), text);
    QLocale::setDefault(saved);
}

TEST_F(SecondStageTest, ClockBoxShowsItsNameUntilTheFirstTickThenEveryTickOverwritesIt)
{
    EXPECT_EQ(text("Text22"), "Text22");
    // The box shows its object name until this first tick; the tick is asserted to change it.
    ASSERT_TRUE(tickAt(QTime(9, 5, 3)));

    type("Text22", "typed by hand");
    ASSERT_TRUE(tickAt(QTime(14, 30, 0)));
    EXPECT_EQ(text("Text22"), "14:30:00");
}

TEST_F(SecondStageTest, RegisterAppendsTheStampsAndTheBoxesInColumnOrder)
{
    // Register (Command2) stays disabled until a Load, so each test that registers clicks Command1
    // first.
    click("Command1");
    ASSERT_TRUE(tickAt(QTime(9, 5, 3)));
    for (int k = 1; k <= 10; ++k)
        type(QStringLiteral("Text%1").arg(k), QStringLiteral("box %1").arg(k));
    click("Command2");

    // A value typed into the clock box counts until the next tick; pasted
    // line breaks never reach a column.
    list(4)->setCurrentIndex(list(4)->model()->index(0, 0));
    // No tick follows, so the hand-typed clock text is what this second row stores. The list
    // selection is set so the test can check that Register does not move it.
    child<QDateEdit>("DTPicker1")->setDate(QDate(2024, 12, 31));
    type("Text22", "stamped by hand");
    child<QLineEdit>("Text6")->clear();
    child<QLineEdit>("Text6")->insert("two\r\nlines");
    click("Command2");

    // Each entry is one column in file order (date, time, title 1, content 1, title 2 and so on),
    // holding the first and second registered rows. The "\r\n" typed into Text6 arrives as the
    // single space in "two lines".
    const std::vector<QStringList> expected{
        {"2001/07/07", "2024/12/31"}, {"9:05:03", "stamped by hand"},
        {"box 1", "box 1"},           {"box 6", "two lines"},
        {"box 2", "box 2"},           {"box 7", "box 7"},
        {"box 3", "box 3"},           {"box 8", "box 8"},
        {"box 4", "box 4"},           {"box 9", "box 9"},
        {"box 5", "box 5"},           {"box 10", "box 10"},
    };
    EXPECT_EQ(allValues(), expected);
    EXPECT_EQ(text("Text1"), "box 1") << "the boxes keep their texts";
    EXPECT_EQ(list(4)->currentIndex().row(), 0) << "the selection stays where it was";
    EXPECT_TRUE(refusals.empty());
    // Registering only changes the lists. The folder stays empty until Save.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is written before Save";
}

TEST_F(SecondStageTest, RegisterRefusesTextTheFilesCannotStoreAndNamesTheBox)
{
    // Each pair is a box and the field name the refusal is expected to report for it. Text1 and
    // Text6 are the first title and content, Text5 and Text10 the fifth.
    const std::vector<std::pair<QString, QString>> cases{
        {"Text22", "時刻"}, {"Text1", "タイトル1"}, {"Text6", "内容1"},
        {"Text5", "タイトル5"}, {"Text10", "内容5"},
    };
    click("Command1");
    // The first, empty Register gives every column exactly one row. That is the baseline for the
    // size check after each refused Register.
    click("Command2");
    for (const auto &[box, field] : cases) {
        SCOPED_TRACE(box.toStdString());
        refusals.clear();
        const QString before = text(box);
        type(box, QStringLiteral("a한b"));
        // Exactly one refusal is expected. It names the field and only the offending character,
        // not the whole "a한b". No column may grow, so a refused row is not partly appended.
        click("Command2");
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].first, field);
        EXPECT_EQ(refusals[0].second, QStringLiteral("한"));
        for (int column = 1; column <= 12; ++column)
            EXPECT_EQ(values(column).size(), 1) << "column " << column;
        // The box's earlier text is put back so that the next case has only one unstorable box.
        type(box, before);
    }
}

TEST_F(SecondStageTest, LoadEnablesTheBookButtonsFirstThenReadsTheColumns)
{
    click("Command1");
    for (const char *name : {"Command2", "Command3", "Command4", "Command5"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    // With no files in the folder, Load succeeds and all twelve lists are empty.
    EXPECT_EQ(allValues(), std::vector<QStringList>(12));

    for (int k = 0; k < 12; ++k)
        WriteBytes(dir.filePath(kFiles[k]), QStringLiteral("\"c%1 a\"\r\n\"c%1 b\"\r\n").arg(k + 1).toLatin1());
    // Removing the fifth file leaves a gap. Columns 1 to 4 are expected to load, and column 5 is
    // expected to stay empty.
    QFile::remove(dir.filePath("secondstage5.data"));
    click("Command1");
    EXPECT_EQ(values(4), QStringList({"c4 a", "c4 b"}));
    EXPECT_TRUE(values(5).isEmpty()) << "the load ends at the first missing file";

    // Erase is expected to remove the first file while the second stays, and to leave the lists as
    // they were.
    click("Command4");
    EXPECT_FALSE(QFile::exists(dir.filePath("secondstage.data")));
    EXPECT_TRUE(QFile::exists(dir.filePath("secondstage2.data")));
    EXPECT_EQ(values(1), QStringList({"c1 a", "c1 b"})) << "erase leaves the lists alone";
}

TEST_F(SecondStageTest, AFailedEraseIsToldAndChangesNoFile)
{
    for (const QString &name : kFiles)
        WriteBytes(dir.filePath(name), "\"old\"\r\n");
    // The versions folder exists beforehand so that its contents can be snapshotted and compared
    // afterwards.
    ASSERT_TRUE(QDir(dir.path()).mkpath(".orinote/versions/secondstage.data"));
    const auto files = SnapshotDir(dir.path());
    const auto versions = SnapshotDir(dir.filePath(".orinote/versions/secondstage.data"));
    // Whichever step the erase takes first fails.
    int steps = 0;
    // The hook answers each save step with an errno value. Only the first call gets EIO and every
    // later one gets 0, so whichever step the erase takes first fails.
    stepHook = [&steps](SaveStep, const QString &) { return steps++ == 0 ? EIO : 0; };
    // The window is reopened after the hook is set, so the new window runs with the failing step.
    window = open();

    click("Command1");
    click("Command4");

    ASSERT_EQ(eraseFailures.size(), 1u);
    const FileError &error = eraseFailures[0];
    EXPECT_FALSE(error.fileName.isEmpty());
    // EraseFailedMessage is expected to name the file, carry the reason and state that no file was
    // changed.
    const QString message = EraseFailedMessage(error);
    EXPECT_TRUE(message.contains(QStringLiteral("「%1」を消去できませんでした").arg(error.fileName)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(error.reason)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("どのファイルも変更していません"))) << message.toStdString();
    // Both folders must match their snapshots byte for byte, and the list still shows what was
    // loaded.
    EXPECT_EQ(SnapshotDir(dir.path()), files);
    EXPECT_EQ(SnapshotDir(dir.filePath(".orinote/versions/secondstage.data")), versions);
    EXPECT_EQ(values(1), QStringList({"old"}));
}

TEST_F(SecondStageTest, EachClearButtonEmptiesOnlyItsOwnBoxes)
{
    click("Command1");
    for (int k = 1; k <= 10; ++k)
        type(QStringLiteral("Text%1").arg(k), "typed");
    type("Text22", "clock");
    child<QDateEdit>("DTPicker1")->setDate(QDate(2010, 10, 10));
    child<QPlainTextEdit>("Text13")->setPlainText("converted");
    click("Command2");

    // Command5 clears only Text1 to Text10. The clock box, the date, Text13 and the registered
    // lists keep their contents.
    click("Command5");
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(text(QStringLiteral("Text%1").arg(k)), "") << k;
    EXPECT_EQ(text("Text22"), "clock");
    EXPECT_EQ(child<QDateEdit>("DTPicker1")->date(), QDate(2010, 10, 10));
    EXPECT_EQ(child<QPlainTextEdit>("Text13")->toPlainText(), "converted");
    EXPECT_EQ(values(3), QStringList({"typed"}));

    type("Text1", "again");
    // Command8 clears only Text13. The entry boxes and the clock box stay.
    click("Command8");
    EXPECT_EQ(child<QPlainTextEdit>("Text13")->toPlainText(), "");
    EXPECT_EQ(text("Text1"), "again");
    EXPECT_EQ(text("Text22"), "clock");
}

TEST_F(SecondStageTest, ConversionTakesEachListsOwnSelection)
{
    // Three rows; the title of pair 2 in the middle row is empty.
    for (int k = 0; k < 12; ++k) {
        // The fifth file (column 5, title of pair 2) gets an empty quoted value "" in row 1. Every
        // other cell reads c<column>r<row>.
        QByteArray bytes;
        for (int row = 0; row < 3; ++row)
            bytes += (k == 4 && row == 1) ? QByteArray("\"\"\r\n")
                                          : QStringLiteral("\"c%1r%2\"\r\n").arg(k + 1).arg(row).toLatin1();
        WriteBytes(dir.filePath(kFiles[k]), bytes);
    }
    click("Command1");

    struct Case {
        const char *what;
        std::map<int, int> selected;  // list number -> row
        std::map<int, QString> lines;  // line number -> text; the others are empty
    };
    // "one pair" expects "\n\nc3r0\nc4r0\n" followed by eight more "\n". "an empty entry" selects
    // the empty cell, so all twelve lines stay empty.
    const std::vector<Case> cases{
        {"nothing selected", {}, {}},
        {"one pair", {{3, 0}, {4, 0}}, {{3, "c3r0"}, {4, "c4r0"}}},
        {"mixed rows", {{1, 1}, {2, 2}, {12, 0}}, {{1, "c1r1"}, {2, "c2r2"}, {12, "c12r0"}}},
        {"an empty entry", {{5, 1}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case drops the previous case's selections.
        window.reset();
        window = open();
        click("Command1");
        for (const auto &[column, row] : c.selected)
            list(column)->setCurrentIndex(list(column)->model()->index(row, 0));
        // Text13 is prefilled, and Command6 is clicked twice. Equal results show that conversion
        // replaces the text instead of appending to it.
        child<QPlainTextEdit>("Text13")->setPlainText("earlier text");

        click("Command6");
        click("Command6");

        QString expected;
        for (int line = 1; line <= 12; ++line)
            expected += (c.lines.count(line) ? c.lines.at(line) : QString()) + "\n";
        EXPECT_EQ(child<QPlainTextEdit>("Text13")->toPlainText(), expected);
    }
}

TEST_F(SecondStageTest, EnterAndEscClickNothing)
{
    // The window is shown so that setFocus and key clicks reach their targets.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click("Command1");
    const QByteArray stored("\"stored\"\r\n");
    // The file is written after the first Load. If a key started another Load, list 1 would show
    // "stored" and allValues would differ.
    WriteBytes(dir.filePath("secondstage.data"), stored);
    type("Text1", "typed");
    child<QPlainTextEdit>("Text13")->setPlainText("keep");

    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command7", "Text1",
                             "Text22", "List1", "Command6", "Command8", "DTPicker1"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(name) + " key " + std::to_string(key));
            QWidget *const target = child<QWidget>(name);
            target->setFocus();
            QTest::keyClick(target, key);
            ASSERT_TRUE(window->isVisible());
        }
    }
    // After every key, nothing was registered, cleared, saved, erased or closed. The lists, boxes
    // and file are all unchanged.
    EXPECT_EQ(window->result(), 0);
    EXPECT_EQ(allValues(), std::vector<QStringList>(12));
    EXPECT_EQ(text("Text1"), "typed");
    EXPECT_EQ(child<QPlainTextEdit>("Text13")->toPlainText(), "keep");
    EXPECT_EQ(SnapshotDir(dir.path()), (std::map<QString, QByteArray>{{"secondstage.data", stored}}));
}

TEST_F(SecondStageTest, ExitClosesTheWindow)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click("Command7");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SecondStageTest, FailedSaveShowsTheMessageAndChangesNoFile)
{
    for (const QString &name : kFiles)
        WriteBytes(dir.filePath(name), "\"old\"\r\n");
    // A folder under the fifth file's name makes that file impossible to write.
    QFile::remove(dir.filePath("secondstage5.data"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("secondstage5.data"));
    const auto before = SnapshotDir(dir.path());

    click("Command1");
    type("Text1", "new");
    click("Command2");
    click("Command3");

    ASSERT_EQ(saveFailures.size(), 1u);
    EXPECT_EQ(saveFailures[0].fileName, "secondstage5.data");
    EXPECT_FALSE(saveFailures[0].reason.isEmpty());
    // The whole folder matches its snapshot, so the other eleven files were not rewritten either
    // and nothing extra was left behind.
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    EXPECT_EQ(values(3), QStringList({"old", "new"})) << "the window keeps what was registered";
}

TEST_F(SecondStageTest, FortyThousandPastedCharactersSurviveRegisterAndSave)
{
    click("Command1");
    QApplication::clipboard()->setText(LongText());
    // Each box is cleared first because paste inserts at the cursor, and Text22 starts out holding
    // its own name.
    for (const char *box : {"Text1", "Text10", "Text22"}) {
        child<QLineEdit>(box)->clear();
        child<QLineEdit>(box)->paste();
    }
    click("Command2");
    click("Command3");

    EXPECT_TRUE(saveFailures.empty());
    // The folder started empty, so each file holds only the pasted line. Text22 goes to column 2
    // (secondstage2), Text1 to column 3 and Text10 to column 12.
    for (const char *file : {"secondstage2.data", "secondstage3.data", "secondstage12.data"})
        EXPECT_EQ(ReadBytes(dir.filePath(file)), LongTextLine()) << file;
}

TEST_F(SecondStageTest, RegisteredRowsSavedLandInTheTwelveFiles)
{
    click("Command1");
    ASSERT_TRUE(tickAt(QTime(9, 5, 3)));
    // The values include a comma, surrounding spaces, a backslash, a tilde and full-width
    // characters, all of which must reach the golden files unchanged.
    const std::vector<std::pair<const char *, QString>> first{
        {"Text1", "名前"}, {"Text6", "山田 太郎"},          {"Text2", "URL"},
        {"Text7", "http://example.jp/a,b"}, {"Text3", "メモ"}, {"Text8", "  前後の空白も残る  "},
        {"Text5", "記号"}, {"Text10", "～－①㈱髙ｱ\\~"},
    };
    for (const auto &[box, value] : first)
        type(box, value);
    click("Command2");

    // Command5 empties the entry boxes, so the second row fills only title and content 1, with the
    // earliest allowed date and the last second of the day.
    click("Command5");
    type("Text1", "名前");
    type("Text6", "鈴木 花子");
    child<QDateEdit>("DTPicker1")->setDate(QDate(1601, 1, 1));
    ASSERT_TRUE(tickAt(QTime(23, 59, 59)));
    click("Command2");
    click("Command3");
    EXPECT_TRUE(saveFailures.empty());

    const QDir golden(QStringLiteral(ORINOTE_GOLDEN_DIR "/secondstage"));
    for (const QString &name : kFiles) {
        SCOPED_TRACE(name.toStdString());
        // Each file is compared byte for byte with its golden copy under ORINOTE_GOLDEN_DIR.
        EXPECT_EQ(ReadBytes(dir.filePath(name)), ReadBytes(golden.filePath(name)));
    }

    // A later opening reads the same book back.
    const auto shown = allValues();
    // Reopening and loading must give back exactly the lists that were saved.
    window.reset();
    window = open();
    click("Command1");
    EXPECT_EQ(allValues(), shown);
}

}  // namespace
}  // namespace orinote::test
