#include "bookfolder.h"
#include "filereason.h"
#include "folderlock.h"
#include "scopedtmpfs.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote {
namespace {
using test::BookFolder;
using test::Crash;
using test::ReadBytes;
using test::ScopedTmpfs;
using test::SnapshotDir;
using test::WriteBytes;

using Step = std::pair<SaveStep, QString>;

// The three changes a book goes through, each from the book as it stands
// before to the book it makes.
struct Change {
    const char *name;
    std::string before;
    std::string after;
    std::function<void(const BookFolder &)> prepare;
    std::function<std::optional<FileError>(const BookFolder &, StepHook)> run;
};

const std::vector<Change> &Changes()
{
    static const std::vector<Change> changes{
        {"save", "old", "new", [](const BookFolder &) {},
         [](const BookFolder &folder, StepHook hook) { return folder.newBook(std::move(hook))->save(); }},
        {"erase", "old", "erased", [](const BookFolder &) {},
         [](const BookFolder &folder, StepHook hook) {
             Book book(folder.columns(), folder.dir());
             book.setStepHook(std::move(hook));
             return book.erase();
         }},
        // The new book was saved over the old one, which is version 1.
        {"restore", "new", "old", [](const BookFolder &folder) { folder.newBook()->save(); },
         [](const BookFolder &folder, StepHook hook) { return folder.files(std::move(hook)).restore(1); }},
    };
    return changes;
}

std::vector<Step> StepsOf(const Change &change)
{
    BookFolder folder;
    change.prepare(folder);
    std::vector<Step> steps;
    change.run(folder, [&](SaveStep step, const QString &path) {
        steps.emplace_back(step, QDir(folder.path()).relativeFilePath(path));
        return 0;
    });
    return steps;
}

size_t IndexOf(const std::vector<Step> &steps, SaveStep step)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first == step)
            return i;
    }
    return steps.size();
}

size_t LastIndexOf(const std::vector<Step> &steps, SaveStep step)
{
    for (size_t i = steps.size(); i-- > 0;) {
        if (steps[i].first == step)
            return i;
    }
    return steps.size();
}

std::string Describe(const std::vector<Step> &steps, size_t i)
{
    return i < steps.size() ? "before step " + std::to_string(i) + " (" +
                                  std::to_string(static_cast<int>(steps[i].first)) + " on " +
                                  steps[i].second.toStdString() + ")"
                            : "after the last step";
}

// After recovery the book is the one before or the one after, never mixed,
// nothing is left behind, every version matches its manifest, and bringing
// back any version gives a whole book again.
void ExpectWholeAfterRecovery(const BookFolder &folder, const Change &change, const std::string &expected)
{
    EXPECT_FALSE(RecoverBook(folder.columns(), folder.dir()).has_value());
    EXPECT_EQ(folder.state(), expected);
    EXPECT_EQ(folder.strays(), QStringList());
    EXPECT_FALSE(HasUnfinishedSave(folder.columns(), folder.dir()));
    EXPECT_TRUE(folder.historyIsWhole());
    if (expected == change.after) {
        // The book the change replaced is the newest version.
        ASSERT_FALSE(folder.files().restore(0).has_value());
        EXPECT_EQ(folder.state(), change.before);
    }
    for (const KeptVersion &version : folder.files().versions()) {
        ASSERT_FALSE(folder.files().restore(version.number).has_value()) << version.number;
        EXPECT_NE(folder.state(), "mixed") << "version " << version.number;
    }
    EXPECT_TRUE(folder.historyIsWhole());
    EXPECT_EQ(folder.strays(), QStringList());
}

TEST(DurableSave, EveryChangeTakesItsStepsInOrder)
{
    for (const Change &change : Changes()) {
        SCOPED_TRACE(change.name);
        const std::vector<Step> steps = StepsOf(change);
        // Every new file and the whole version are on disk before the record,
        // the record before anything is replaced or removed.
        const size_t record = IndexOf(steps, SaveStep::WriteRecord);
        const size_t committed = IndexOf(steps, SaveStep::SyncRecordFolder);
        ASSERT_LT(committed, steps.size());
        EXPECT_LT(record, committed);
        if (const size_t lastNew = LastIndexOf(steps, SaveStep::SyncNew); lastNew < steps.size()) {
            EXPECT_LT(lastNew, record);
        }
        EXPECT_LT(IndexOf(steps, SaveStep::SyncVersions), record);
        EXPECT_LT(committed, IndexOf(steps, SaveStep::PublishVersion));
        EXPECT_LT(committed, std::min(IndexOf(steps, SaveStep::Replace), IndexOf(steps, SaveStep::RemoveColumn)));
        size_t kept = 0;
        for (const Step &step : steps)
            kept += step.first == SaveStep::KeepInVersion;
        EXPECT_EQ(kept, 7u) << "the whole book is kept";
        EXPECT_EQ(steps.back().first, SaveStep::SyncRecordFolderAgain);
    }
}

// A process killed at any step leaves a book that recovery makes wholly the
// one before (the record was not yet written) or wholly the one after.
TEST(DurableSave, AKillAtAnyStepOfAnyChangeLeavesTheBookAndItsHistoryWhole)
{
    for (const Change &change : Changes()) {
        const std::vector<Step> steps = StepsOf(change);
        const size_t recordWritten = IndexOf(steps, SaveStep::WriteRecord) + 1;
        for (size_t stop = 0; stop <= steps.size(); ++stop) {
            SCOPED_TRACE(std::string(change.name) + " " + Describe(steps, stop));
            BookFolder folder;
            change.prepare(folder);
            size_t calls = 0;
            const StepHook crash = [&](SaveStep, const QString &) {
                if (calls++ == stop)
                    throw Crash{};
                return 0;
            };
            if (stop < steps.size()) {
                EXPECT_THROW(change.run(folder, crash), Crash);
            } else {
                EXPECT_FALSE(change.run(folder, crash).has_value());
            }
            ExpectWholeAfterRecovery(folder, change, stop >= recordWritten ? change.after : change.before);
        }
    }
}

// A step that fails is reported with its file and a true reason, and says
// whether the change was committed; either way the book is whole.
TEST(DurableSave, AFailureAtAnyStepTellsWhatBecameOfTheBook)
{
    for (const Change &change : Changes()) {
        const std::vector<Step> steps = StepsOf(change);
        const size_t committed = IndexOf(steps, SaveStep::SyncRecordFolder) + 1;
        for (size_t failing = 0; failing < steps.size(); ++failing) {
            SCOPED_TRACE(std::string(change.name) + " " + Describe(steps, failing));
            BookFolder folder;
            change.prepare(folder);
            size_t calls = 0;
            const auto error =
                change.run(folder, [&](SaveStep, const QString &) { return calls++ == failing ? EIO : 0; });

            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->code, EIO);
            EXPECT_EQ(error->reason, FileReason(EIO));
            EXPECT_FALSE(error->fileName.isEmpty());
            EXPECT_EQ(error->committed, failing >= committed);
            if (!error->committed) {
                EXPECT_EQ(folder.state(), change.before);
                EXPECT_EQ(folder.strays(), QStringList());
            }
            // The next use of the book finishes what was committed.
            ExpectWholeAfterRecovery(folder, change, error->committed ? change.after : change.before);
        }
    }
}

// What a killed save may leave, made by hand: recovery acts only on a whole
// record naming this book's own files, and removes only its own leftovers.
TEST(DurableSave, RecoveryTrustsOnlyAWholeRecordAndRemovesOnlyItsOwnFiles)
{
    struct Case {
        const char *what;
        QByteArray record;  // empty: none
        std::string expected;
    };
    const QByteArray whole = "orinote-commit 1\nnet.data\nnet2.data\nnet3.data\nnet4.data\nnet5.data\n"
                             "net6.data\nnet7.data\nend\n";
    const Case cases[] = {
        {"no record", "", "old"},
        {"whole record", whole, "new"},
        {"torn record", whole.left(30), "old"},
        {"zeroed record", QByteArray(whole.size(), '\0'), "old"},
        {"record naming a file outside the book",
         "orinote-commit 1\nnet.data\n../outside.data\nend\n", "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BookFolder folder;
        const QDir dir(folder.path());
        ASSERT_TRUE(dir.mkpath(".orinote"));
        for (int k = 0; k < folder.count(); ++k)
            WriteBytes(NewVersionPath(folder.file(k)), folder.newBytes(k));
        if (!c.record.isEmpty())
            WriteBytes(dir.filePath(".orinote/net.data.commit"), c.record);
        const QStringList lookAlikes{"net.data.AbC123", ".net.data.orinote-new.keep", "outside.data",
                                     ".orinote/notes.txt"};
        for (const QString &name : lookAlikes)
            WriteBytes(dir.filePath(name), "mine");

        EXPECT_FALSE(RecoverBook(MainBookColumns(), dir).has_value());

        EXPECT_EQ(folder.state(), c.expected);
        QStringList left = folder.strays();
        left.sort();
        QStringList expectedLeft = lookAlikes;
        expectedLeft.sort();
        EXPECT_EQ(left, expectedLeft);
        for (const QString &name : lookAlikes)
            EXPECT_EQ(ReadBytes(dir.filePath(name)), QByteArray("mine"));
    }
}

TEST(DurableSave, TheTwoBooksOfAFolderRecoverApart)
{
    BookFolder main;
    BookFolder second(SecondStageColumns(), main.path());
    // The main book's save dies half way through its replacements.
    const std::vector<Step> steps = StepsOf(Changes().front());
    const size_t midway = IndexOf(steps, SaveStep::Replace) + 3;
    size_t calls = 0;
    EXPECT_THROW(main.newBook([&](SaveStep, const QString &) {
                         if (calls++ == midway)
                             throw Crash{};
                         return 0;
                     })
                     ->save(),
                 Crash);
    ASSERT_EQ(main.state(), "mixed");

    // The SecondStage book loads, saves and erases without touching it...
    auto secondBook = second.newBook();
    EXPECT_FALSE(secondBook->save().has_value());
    EXPECT_EQ(second.state(), "new");
    EXPECT_EQ(main.state(), "mixed");
    EXPECT_TRUE(HasUnfinishedSave(MainBookColumns(), QDir(main.path())));

    // ...and the main book's own next use finishes its save.
    Book mainBook(MainBookColumns(), QDir(main.path()));
    mainBook.load();
    EXPECT_EQ(main.state(), "new");
    EXPECT_EQ(mainBook.values(6).size(), 3);
    EXPECT_EQ(second.state(), "new");
    EXPECT_EQ(main.strays(), QStringList());
}

TEST(DurableSave, AFullDiskFailsWithItsRealReasonAndChangesNoFile)
{
    ScopedTmpfs disk("size=128k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    BookFolder folder(MainBookColumns(), disk.path());
    auto book = folder.newBook();
    QStringList row;
    for (int k = 0; k < folder.count(); ++k)
        row << QString(400, QChar(u'表'));
    for (int i = 0; i < 40; ++i)
        book->appendRow(row);
    auto before = SnapshotDir(folder.path());
    before.erase(QStringLiteral(".orinote"));

    const auto error = book->save();

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, ENOSPC);
    EXPECT_EQ(error->reason, QStringLiteral("ディスクの空きが足りません"));
    EXPECT_TRUE(error->fileName.endsWith(QStringLiteral(".data"))) << error->fileName.toStdString();
    EXPECT_FALSE(error->committed);
    auto after = SnapshotDir(folder.path());
    after.erase(QStringLiteral(".orinote"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(folder.strays(), QStringList());
}

TEST(DurableSave, AFifoInPlaceOfAColumnFileNeverBlocks)
{
    BookFolder folder;
    const QByteArray fifo = QFile::encodeName(folder.file(0));
    ASSERT_EQ(::unlink(fifo.constData()), 0);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    auto book = folder.newBook();

    auto loading = std::async(std::launch::async, [&] { return book->load(); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Unblock the reader so the test can end, then fail.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        FAIL() << "Load waited on a FIFO";
    }
    const LoadOutcome outcome = loading.get();
    EXPECT_EQ(outcome.columnsRead, 0);
    EXPECT_EQ(outcome.stoppedBy, ReadStatus::NotOpened);
    EXPECT_EQ(book->values(0).size(), 3) << "the window keeps what it showed";

    const auto error = book->save();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->fileName, QStringLiteral("net.data"));
    EXPECT_EQ(error->reason, QStringLiteral("通常のファイルではありません"));
}


// Whether a FolderLock in another process could take the folder.
FolderLock::State StateInAnotherProcess(const QString &dir)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        FolderLock lock{QDir(dir)};
        // _exit leaves the lock file behind, as a crash would.
        ::_exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return static_cast<FolderLock::State>(WEXITSTATUS(status));
}

TEST(FolderLockTest, OneProgramPerFolderAndNoStaleLockBlocks)
{
    QTemporaryDir dir;
    // A program that died holding the folder leaves its lock file behind.
    EXPECT_EQ(StateInAnotherProcess(dir.path()), FolderLock::State::Held);
    ASSERT_TRUE(QFile::exists(dir.filePath(".orinote/lock")));
    {
        FolderLock first{QDir(dir.path())};
        EXPECT_EQ(first.state(), FolderLock::State::Held) << "a stale lock is taken over";
        EXPECT_EQ(StateInAnotherProcess(dir.path()), FolderLock::State::HeldElsewhere);
        FolderLock again{QDir(dir.path())};
        EXPECT_EQ(again.state(), FolderLock::State::HeldElsewhere);
    }
    EXPECT_EQ(StateInAnotherProcess(dir.path()), FolderLock::State::Held) << "released when its holder ends";
}

TEST(FolderLockTest, ReadOnlyMediaStillOpenAndLoad)
{
    ScopedTmpfs media("size=64k");
    if (!media.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    BookFolder folder(MainBookColumns(), media.path());
    ASSERT_TRUE(media.remountReadOnly());

    FolderLock lock{QDir(folder.path())};
    EXPECT_EQ(lock.state(), FolderLock::State::Unavailable);
    Book book(MainBookColumns(), QDir(folder.path()));
    EXPECT_EQ(book.load().columnsRead, 7);
    const auto error = book.save();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, QStringLiteral("読み取り専用の場所です"));
}

}  // namespace
}  // namespace orinote
