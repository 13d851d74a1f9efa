/*
 * Exercises the main window's book buttons through the MainWindowTest fixture, which supplies a
 * temporary data directory, field and list accessors, and records of every reported failure.
 * Register (Command3) copies the seven Text fields into seven lists. Save (Command1) writes one
 * file per column. Load (Command2) reads the files back into the lists. The other buttons in
 * NeedLoad are enabled only by a load. Saved files are compared byte for byte with golden copies,
 * and directory snapshots prove that nothing else changed. A trailing test checks the wording of
 * the save-failure message.
 */
#include "mainwindowfixture.h"

#include "booktables.h"
#include "columnfile.h"
#include "bookmessages.h"
#include "filebytes.h"
#include "longtext.h"
#include "sysfile.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cerrno>
#include <map>

namespace orinote::test {
namespace {

// These buttons stay disabled until the first load.
const QStringList NeedLoad{"Command1", "Command3", "Command5", "Command8"};
// One NotData value per field. A register right after a load produces this row, so the fields
// start with this text.
const QStringList NotData(7, QStringLiteral("NotData"));

class BookButtonsTest : public MainWindowTest {
protected:
    // Gathers lists 1 to 7 in order, so a whole before-and-after state can be compared in one
    // expression.
    std::vector<QStringList> allValues() const
    {
        std::vector<QStringList> all;
        for (int k = 1; k <= 7; ++k)
            all.push_back(values(k));
        return all;
    }
    void expectEveryList(const QStringList &expected)
    {
        for (int k = 1; k <= 7; ++k)
            EXPECT_EQ(values(k), expected) << "List" << k;
    }
    // Writes columns[k] to the k-th column's file. Passing fewer than seven columns leaves the
    // later files absent, which some tests rely on.
    void writeBook(const std::vector<QStringList> &columns)
    {
        for (size_t k = 0; k < columns.size(); ++k)
            ASSERT_FALSE(WriteColumnFile(path(MainBookColumns()[k].fileName), columns[k]));
    }
};

TEST_F(BookButtonsTest, LoadEnablesTheBookButtonsEvenWithoutFiles)
{
    for (const QString &name : NeedLoad)
        EXPECT_FALSE(child(name)->isEnabled()) << name.toStdString();
    click(QStringLiteral("Command2"));
    for (const QString &name : NeedLoad)
        EXPECT_TRUE(child(name)->isEnabled()) << name.toStdString();
    expectEveryList({});
    // Loading with no files present must not create empty ones.
    EXPECT_TRUE(SnapshotDir(dir_.path()).empty()) << "load creates no file";
}

// Lists 1 and 2 come from their files, and file 3 is missing. Load therefore stops there, and
// lists 3 to 7 keep the "x" rows registered before.
TEST_F(BookButtonsTest, LoadShowsEachFileInItsListAndStopsAtAMissingOne)
{
    writeBook({{"a", "b"}, {"c"}});
    fillFields(QStringList(7, QStringLiteral("x")));
    click(QStringLiteral("Command2"));
    click(QStringLiteral("Command3"));  // appended to each list's end
    click(QStringLiteral("Command2"));
    EXPECT_EQ(values(1), QStringList({"a", "b"}));
    EXPECT_EQ(values(2), QStringList({"c"}));
    for (int k = 3; k <= 7; ++k)
        EXPECT_EQ(values(k), QStringList({"x"})) << "List" << k << " keeps what it held";
}

// A file too large for the memory there is: Load reads nothing and says
// which file, and how large, in words a person reads.
TEST_F(BookButtonsTest, LoadOfAFileTooLargeForMemorySaysSoAndReadsNothing)
{
    writeBook({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}});
    // net2.data is grown to 64 MB (64 << 20 bytes) while available memory is faked at 16 MB. The
    // override is reset to -1 right after the click, so the second load below sees real memory.
    ASSERT_TRUE(QFile(path("net2.data")).resize(qint64(64) << 20));
    sys::SetAvailableMemoryForTests(qint64(16) << 20);
    click(QStringLiteral("Command2"));
    sys::SetAvailableMemoryForTests(-1);
    ASSERT_EQ(tooLarge_.size(), 1u);
    EXPECT_EQ(tooLarge_.front().fileName, "net2.data");
    expectEveryList({});
    // 64 << 20 bytes is shown as "64.0 MB".
    EXPECT_TRUE(TooLargeMessage(tooLarge_.front()).startsWith(QStringLiteral("「net2.data」（64.0 MB）は大きすぎて読み込めません。")))
        << TooLargeMessage(tooLarge_.front()).toStdString();

    click(QStringLiteral("Command2"));
    // The size must stay 1: the second load adds no further report.
    EXPECT_EQ(tooLarge_.size(), 1u) << "with memory enough it loads";
    EXPECT_EQ(values(1), QStringList({"a"}));
}

TEST_F(BookButtonsTest, EscapeRegistersOnlyOnceCommand3IsEnabled)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // Before a load Command3 is disabled, so Escape in a field registers nothing.
    QTest::keyClick(field(1), Qt::Key_Escape);
    expectEveryList({});

    click(QStringLiteral("Command2"));
    // Esc is the cancel key wherever the focus is.
    for (const char *focus : {"Text1", "Text7", "List3", "Text8", "Command7", "Command10"}) {
        QWidget *target = child(QString::fromLatin1(focus));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    }
    // Each of the six Escape presses after the load registers one row, which gives six NotData
    // rows in every list.
    expectEveryList(QStringList(6, QStringLiteral("NotData")));
}

TEST_F(BookButtonsTest, EnterClicksNothing)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    click(QStringLiteral("Command2"));
    for (const char *focus : {"Text1", "Command7", "List1"}) {
        QWidget *target = child(QString::fromLatin1(focus));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    // Enter in a field, on a button or in a list registers nothing, leaves Text8 empty and keeps
    // the window open.
    expectEveryList({});
    EXPECT_EQ(text8(), "");
    EXPECT_TRUE(window_.isVisible());
}

TEST_F(BookButtonsTest, RegisterAppendsTheFieldsAsTheyStand)
{
    click(QStringLiteral("Command2"));
    click(QStringLiteral("Command3"));
    expectEveryList({"NotData"});

    click(QStringLiteral("Command3"));
    expectEveryList({"NotData", "NotData"});
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(field(k)->text(), "NotData") << "fields keep their text";

    click(QStringLiteral("Command8"));
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(field(k)->text(), "") << "Clear empties Text" << k;
    click(QStringLiteral("Command3"));
    // After Clear every field is empty, so the third row is an empty string in each list.
    expectEveryList({"NotData", "NotData", ""});
    EXPECT_TRUE(SnapshotDir(dir_.path()).empty()) << "register and clear write nothing";
}

TEST_F(BookButtonsTest, RegisteredRowsSaveAsTheGoldenFiles)
{
    click(QStringLiteral("Command2"));
    // The values mix kanji, halfwidth kana, symbol characters, an empty field, surrounding spaces
    // and a comma. They exercise the encoding and quoting that the golden files fix.
    fillFields({"山田太郎", "taro@example.com", "", "https://example.org/", "ｱｲｳ ①㈱", " spaced ", "a,b"});
    click(QStringLiteral("Command3"));
    fillFields(NotData);
    click(QStringLiteral("Command3"));
    click(QStringLiteral("Command1"));

    EXPECT_TRUE(saveFailures_.empty());
    for (const BookColumn &column : MainBookColumns())
        EXPECT_EQ(ReadBytes(path(column.fileName)),
                  ReadBytes(QStringLiteral(ORINOTE_GOLDEN_DIR "/mainbook/") + column.fileName))
            << column.fileName.toStdString();

    // The lists are captured after save, so reloading from the written files must reproduce them
    // exactly.
    const auto saved = allValues();
    click(QStringLiteral("Command2"));
    EXPECT_EQ(allValues(), saved) << "save then load shows the same rows";
}

TEST_F(BookButtonsTest, APastedLineBreakIsRegisteredAsASpace)
{
    click(QStringLiteral("Command2"));
    field(1)->clear();
    // Both CR LF and a lone LF are pasted. Each must become one space in the single-line field.
    QApplication::clipboard()->setText(QStringLiteral("first\r\nsecond\nthird"));
    field(1)->paste();
    click(QStringLiteral("Command3"));
    EXPECT_EQ(values(1), QStringList({"first second third"}));
}

TEST_F(BookButtonsTest, FortyThousandPastedCharactersSurviveRegisterSaveAndLoad)
{
    click(QStringLiteral("Command2"));
    field(1)->clear();
    QApplication::clipboard()->setText(LongText());
    field(1)->paste();
    click(QStringLiteral("Command3"));
    click(QStringLiteral("Command1"));

    EXPECT_TRUE(saveFailures_.empty());
    EXPECT_EQ(ReadBytes(path(QStringLiteral("net.data"))), LongTextLine());
    click(QStringLiteral("Command2"));
    // The model keeps the full text under EditRole. Only the shown text is cut to
    // ColumnModel::ShownUnits units plus an ellipsis.
    EXPECT_EQ(list(1)->model()->index(0, 0).data(Qt::EditRole).toString(), LongText());
    EXPECT_EQ(values(1), QStringList{LongText().first(ColumnModel::ShownUnits) + QStringLiteral("…")})
        << "the list shows it cut short";
}

TEST_F(BookButtonsTest, RegisterRefusesARowTheFilesCannotStore)
{
    click(QStringLiteral("Command2"));
    // The first register adds a NotData row. The emoji put in field 6 then makes the second
    // register fail, so the lists keep that single row.
    click(QStringLiteral("Command3"));
    field(6)->setText(QStringLiteral("猫😀"));
    click(QStringLiteral("Command3"));

    ASSERT_EQ(unstorable_.size(), 1u);
    EXPECT_EQ(unstorable_[0].field, "その他2") << "the three その他 columns are told apart";
    EXPECT_EQ(unstorable_[0].character, "😀");
    expectEveryList({"NotData"});
}

TEST_F(BookButtonsTest, AFailedSaveKeepsTheWindowTheListsAndEveryFile)
{
    writeBook({{"old"}, {"old2"}});
    // A directory named net3.data makes that file impossible to write. net7.data gets an old file
    // so the snapshot also covers a file beyond the failure.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("net3.data")));
    ASSERT_FALSE(WriteColumnFile(path(QStringLiteral("net7.data")), {"old7"}));
    const auto filesBefore = SnapshotDir(dir_.path());

    window_.show();
    click(QStringLiteral("Command2"));
    click(QStringLiteral("Command3"));
    const auto listsBefore = allValues();
    // The save must report only net3.data, keep the window open and leave both the lists and every
    // file exactly as snapshotted.
    click(QStringLiteral("Command1"));

    ASSERT_EQ(saveFailures_.size(), 1u);
    EXPECT_EQ(saveFailures_[0].fileName, "net3.data");
    EXPECT_FALSE(saveFailures_[0].reason.isEmpty());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(allValues(), listsBefore);
    EXPECT_EQ(SnapshotDir(dir_.path()), filesBefore);
}

TEST_F(BookButtonsTest, EraseDeletesOnlyTheFirstFile)
{
    writeBook({{"a"}, {"b"}, {"c"}});
    click(QStringLiteral("Command2"));
    auto files = SnapshotDir(dir_.path());
    click(QStringLiteral("Command5"));
    // Expected afterwards: net.data is gone and a .orinote directory is added, in which the erased
    // file is kept as version 000001.
    files.erase(QStringLiteral("net.data"));
    files[QStringLiteral(".orinote")] = "<dir>";
    EXPECT_EQ(SnapshotDir(dir_.path()), files);
    EXPECT_EQ(ReadBytes(dir_.filePath(QStringLiteral(".orinote/versions/net.data/000001/net.data"))), QByteArray("\"a\"\r\n"))
        << "the erased book is kept as a version";
    EXPECT_EQ(values(1), QStringList({"a"})) << "the window still shows every entry";

    // With net.data already gone, a second erase changes nothing and reports no failure.
    click(QStringLiteral("Command5"));  // nothing left to delete
    EXPECT_EQ(SnapshotDir(dir_.path()), files);
    EXPECT_TRUE(eraseFailures_.empty());
}

TEST_F(BookButtonsTest, AFailedEraseIsToldAndChangesNoFile)
{
    writeBook({{"a"}, {"b"}, {"c"}});
    click(QStringLiteral("Command2"));
    const auto files = SnapshotDir(dir_.path());
    const auto versions = SnapshotDir(path(QStringLiteral(".orinote/versions/net.data")));
    // Whichever step the erase takes first fails.
    int steps = 0;
    // steps counts hook calls. EIO is returned only for call zero and 0 for every later call, so
    // the first step fails and nothing after it is blocked.
    window_.setStepHook([&steps](SaveStep, const QString &) { return steps++ == 0 ? EIO : 0; });

    click(QStringLiteral("Command5"));

    ASSERT_EQ(eraseFailures_.size(), 1u);
    const FileError &error = eraseFailures_[0];
    EXPECT_FALSE(error.fileName.isEmpty());
    const QString message = EraseFailedMessage(error);
    EXPECT_TRUE(message.contains(QStringLiteral("「%1」を消去できませんでした").arg(error.fileName)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(error.reason)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("どのファイルも変更していません"))) << message.toStdString();
    // Neither the data directory nor the version store may differ from before the erase.
    EXPECT_EQ(SnapshotDir(dir_.path()), files);
    EXPECT_EQ(SnapshotDir(path(QStringLiteral(".orinote/versions/net.data"))), versions);
    EXPECT_TRUE(saveFailures_.empty());
}

TEST_F(BookButtonsTest, HelpAndSecondOpenTheirWindowOverForm1)
{
    click(QStringLiteral("Command6"));
    click(QStringLiteral("Command10"));
    click(QStringLiteral("Command10"));
    // Help (Command6) opens once and the second window (Command10) twice, each owned by the main
    // window.
    EXPECT_EQ(helpOwners_, std::vector<QWidget *>{&window_});
    EXPECT_EQ(secondOwners_, (std::vector<QWidget *>{&window_, &window_}));
}

TEST_F(BookButtonsTest, ExitClosesWithoutSaving)
{
    writeBook({{"a"}});
    window_.show();
    click(QStringLiteral("Command2"));
    click(QStringLiteral("Command3"));
    const auto files = SnapshotDir(dir_.path());
    // Exit after a register must leave every file as it was; the registered row is not saved.
    click(QStringLiteral("Command4"));
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(SnapshotDir(dir_.path()), files);
}

}  // namespace
}  // namespace orinote::test

namespace orinote::test {
namespace {

// A failed save says what became of the book: unchanged before its commit,
// saved and to be finished after it; never "unchanged" when it was not.
TEST(SaveFailedMessageTest, SaysWhetherTheBookChanged)
{
    const QString unchanged = QStringLiteral("どのファイルも変更していません");
    const QString committed = QStringLiteral("保存した内容は確定しています");
    struct Case {
        bool committed;
        const QString &says;
        const QString &never;
    };
    // Each case names the phrase that must appear and the one that must not, so a message
    // containing both phrases fails either case.
    const Case cases[] = {{false, unchanged, committed}, {true, committed, unchanged}};
    for (const Case &c : cases) {
        const QString text = SaveFailedMessage(
            FileError{QStringLiteral("net3.data"), QStringLiteral("ディスクの空きが足りません"), 28, c.committed});
        EXPECT_TRUE(text.contains(QStringLiteral("net3.data"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ディスクの空きが足りません"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.never)) << text.toStdString();
    }
}

}  // namespace
}  // namespace orinote::test
