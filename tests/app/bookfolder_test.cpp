/*
 * Checks how a start takes a book folder. The fixture leaves a save that was committed but never
 * carried out. The tests show four things: a second start is refused and changes nothing, the
 * first start finishes the save, a holder in another process blocks starts until it is killed, and
 * each kind of leftover lock is set aside with a note. Starts that might hang go through
 * StartInChild. It returns a list whose first entry is "opened" or "refused", followed by the
 * messages in the order they were given.
 */
#include "bookfiles.h"
#include "bookfolder.h"
#include "booktables.h"
#include "childprocess.h"
#include "filebytes.h"
#include "leftlocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::LeftLock;
using test::LiveHolder;
using test::ReadBytes;
using test::RunInChild;
using test::SnapshotDir;
using test::WriteBytes;

// A folder where a save was committed and then killed before any file was
// replaced: "old" in place, "new" waiting beside it.
class UnfinishedSaveFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // mkpath makes ".orinote" together with "previous" under it, so the commit record written
        // below has its folder.
        ASSERT_TRUE(QDir(dir.path()).mkpath(".orinote/previous"));
        QByteArray record = "orinote-commit 1\n";
        for (const BookColumn &c : MainBookColumns()) {
            // Every column file reads "old" in place, with its new bytes beside it at
            // NewVersionPath; TheFirstStartFinishesTheSave expects each one to read "new"
            // afterwards.
            WriteBytes(dir.filePath(c.fileName), "\"old\"\r\n");
            WriteBytes(NewVersionPath(dir.filePath(c.fileName)), "\"new\"\r\n");
            record += c.fileName.toUtf8() + '\n';
        }
        // The commit record names every column file between its header line and "end", and is
        // written only after all the files exist.
        WriteBytes(dir.filePath(".orinote/net.data.commit"), record + "end\n");
    }

    QTemporaryDir dir;
    QStringList told;
    QStringList notes;
    // tell gathers the in-use messages and note the set-aside ones, matching the two callbacks
    // TakeBookFolder receives.
    std::function<void(const QString &)> tell = [this](const QString &m) { told << m; };
    std::function<void(const QString &)> note = [this](const QString &n) { notes << n; };
};

// The start in a forked copy of this process, so that a start that hangs
// fails: whether it opened, then what it told.
constexpr QChar kApart(0x1e);  // between messages, which may hold line breaks

// Returns nullopt when RunInChild brings nothing back, which callers report as a hang or crash;
// otherwise the joined text is split back on kApart.
std::optional<QStringList> StartInChild(const QString &folder)
{
    const auto got = RunInChild([&] {
        QStringList told;
        const auto lock = TakeBookFolder(
            QDir(folder), [&](const QString &m) { told << QStringLiteral("in use: ") + m; },
            [&](const QString &n) { told << QStringLiteral("set aside: ") + n; });
        // Prepended so the outcome is always entry 0, whatever was told first.
        told.prepend(lock ? QStringLiteral("opened") : QStringLiteral("refused"));
        return told.join(kApart).toUtf8();
    });
    if (!got)
        return std::nullopt;
    return QString::fromUtf8(*got).split(kApart);
}

TEST_F(UnfinishedSaveFolder, ASecondStartIsToldAndTouchesNothing)
{
    // A lock held in this process stands for the running program; asserting Held makes sure the
    // refusal below comes from it.
    FolderLock running{QDir(dir.path())};
    ASSERT_EQ(running.state(), FolderLock::State::Held);
    // Both snapshots must stay equal: a refused start must not finish the waiting save.
    const auto before = SnapshotDir(dir.path());
    const auto hiddenBefore = SnapshotDir(dir.filePath(".orinote"));

    // nullptr means refused; tell must be called exactly once, naming the folder's absolute path.
    EXPECT_EQ(TakeBookFolder(QDir(dir.path()), tell, note), nullptr);

    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QDir(dir.path()).absolutePath()));
    EXPECT_TRUE(told[0].contains(QStringLiteral("オリノートがすでに開いています")));
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    EXPECT_EQ(SnapshotDir(dir.filePath(".orinote")), hiddenBefore);
}

TEST_F(UnfinishedSaveFolder, TheFirstStartFinishesTheSave)
{
    const auto lock = TakeBookFolder(QDir(dir.path()), tell, note);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->state(), FolderLock::State::Held);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(notes.isEmpty());
    for (const BookColumn &c : MainBookColumns())
        EXPECT_EQ(ReadBytes(dir.filePath(c.fileName)), QByteArray("\"new\"\r\n")) << c.fileName.toStdString();
    EXPECT_FALSE(HasUnfinishedSave(MainBookColumns(), QDir(dir.path())));
}

TEST_F(UnfinishedSaveFolder, ALiveProgramKeepsTheFolderUntilItIsKilled)
{
    // The holder lives in another process, so the refusal comes from a lock this process does not
    // own.
    LiveHolder running(dir.path());
    ASSERT_TRUE(running.ready());
    const auto before = SnapshotDir(dir.path());

    const auto refused = StartInChild(dir.path());
    ASSERT_TRUE(refused) << "the start hung or crashed";
    // Exactly two entries are expected: "refused" and the one in-use message.
    ASSERT_EQ(refused->size(), 2) << refused->join(u'|').toStdString();
    EXPECT_EQ(refused->at(0), "refused");
    EXPECT_TRUE(refused->at(1).contains(QStringLiteral("in use: フォルダー「%1」では、オリノートがすでに開いています")
                                            .arg(QDir(dir.path()).absolutePath())));
    EXPECT_EQ(SnapshotDir(dir.path()), before);

    // Once the holder is killed, its lock no longer blocks: the next start opens with no message
    // and completes the save.
    running.kill();
    const auto opened = StartInChild(dir.path());
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, QStringList{"opened"});
    EXPECT_EQ(ReadBytes(dir.filePath("net.data")), QByteArray("\"new\"\r\n")) << "and finishes the save";
}

class LeftLockAtStart : public testing::TestWithParam<LeftLock> {};

TEST_P(LeftLockAtStart, OpensAndTellsWhatWasSetAside)
{
    const LeftLock &left = GetParam();
    QTemporaryDir book;
    QTemporaryDir scratch;
    ASSERT_TRUE(QDir(book.path()).mkdir(".orinote"));
    // keep holds whatever make needs to stay alive until the test ends.
    std::shared_ptr<void> keep;
    if (!left.make(book.filePath(".orinote/lock"), scratch.path(), keep))
        GTEST_SKIP() << "cannot be made here";

    const auto told = StartInChild(book.path());

    ASSERT_TRUE(told) << "the start hung or crashed";
    ASSERT_FALSE(told->isEmpty());
    EXPECT_EQ(told->at(0), "opened");
    // A Missing setAside means nothing was moved away, so only "opened" comes back. Otherwise
    // ".orinote" holds exactly one set-aside entry, and the note must name it.
    if (left.setAside == sys::EntryType::Missing) {
        EXPECT_EQ(told->size(), 1) << told->join(u'|').toStdString();
    } else {
        ASSERT_EQ(told->size(), 2) << told->join(u'|').toStdString();
        const QStringList aside = test::SetAsideNames(book.filePath(".orinote"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(told->at(1).startsWith(QStringLiteral("set aside: ")));
        EXPECT_TRUE(told->at(1).contains(aside[0])) << told->at(1).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BookFolder, LeftLockAtStart, testing::ValuesIn(test::LeftLocks()),
                         [](const testing::TestParamInfo<LeftLock> &info) { return info.param.name; });

}  // namespace
}  // namespace orinote
