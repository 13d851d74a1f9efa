#include "book.h"
#include "bookfiles.h"
#include "booktables.h"
#include "filebytes.h"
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

using test::ReadBytes;
using test::ScopedTmpfs;
using test::SnapshotDir;
using test::WriteBytes;

// Thrown from a step hook: the save stops there as if the process died.
struct Crash {};

using Step = std::pair<SaveStep, QString>;

QStringList Values(const QString &generation, int column, int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("%1-%2-%3").arg(generation).arg(column).arg(i);
    return values;
}

// A book folder holding a two-row "old" book, and a three-row "new" one ready
// to be saved over it.
class BookFolder {
public:
    explicit BookFolder(const ColumnTable &columns = MainBookColumns(), QString path = QString())
        : columns_(columns), path_(path.isEmpty() ? dir_.path() : path)
    {
        for (int k = 0; k < count(); ++k)
            WriteBytes(file(k), oldBytes(k));
    }

    int count() const { return static_cast<int>(columns_.size()); }
    QString path() const { return path_; }
    QString file(int k) const { return path_ + QLatin1Char('/') + columns_[static_cast<size_t>(k)].fileName; }
    QString previous(int k) const
    {
        return path_ + QStringLiteral("/.orinote/previous/") + columns_[static_cast<size_t>(k)].fileName;
    }
    QByteArray oldBytes(int k) const { return EncodeColumn(Values(QStringLiteral("old"), k, 2)); }
    QByteArray newBytes(int k) const { return EncodeColumn(Values(QStringLiteral("new"), k, 3)); }

    std::unique_ptr<Book> newBook(StepHook hook = {}) const
    {
        auto book = std::make_unique<Book>(columns_, QDir(path_));
        for (int i = 0; i < 3; ++i) {
            QStringList row;
            for (int k = 0; k < count(); ++k)
                row << Values(QStringLiteral("new"), k, 3)[i];
            book->appendRow(row);
        }
        book->setStepHook(std::move(hook));
        return book;
    }

    // "old", "new" or "mixed": what the column files hold as a whole.
    std::string state() const
    {
        int olds = 0, news = 0;
        for (int k = 0; k < count(); ++k) {
            const QByteArray bytes = ReadBytes(file(k));
            olds += bytes == oldBytes(k);
            news += bytes == newBytes(k);
        }
        return olds == count() ? "old" : news == count() ? "new" : "mixed";
    }

    // Everything in the folder that is neither a column file nor where the
    // program keeps its lock and previous versions.
    QStringList strays() const
    {
        QStringList allowed{QStringLiteral(".orinote"), QStringLiteral(".orinote/previous"),
                            QStringLiteral(".orinote/lock")};
        for (const BookColumn &c : MainBookColumns())
            allowed << c.fileName << QStringLiteral(".orinote/previous/") + c.fileName;
        for (const BookColumn &c : SecondStageColumns())
            allowed << c.fileName << QStringLiteral(".orinote/previous/") + c.fileName;
        QStringList found;
        QDirIterator it(path_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(path_).relativeFilePath(it.next());
            if (!allowed.contains(name))
                found << name;
        }
        return found;
    }

private:
    QTemporaryDir dir_;
    const ColumnTable &columns_;
    QString path_;
};

// Every step of a save that goes through, in order.
std::vector<Step> StepsOfASave()
{
    BookFolder folder;
    std::vector<Step> steps;
    folder.newBook([&](SaveStep step, const QString &path) {
                  steps.emplace_back(step, QDir(folder.path()).relativeFilePath(path));
                  return 0;
              })
        ->save();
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

std::string Describe(const std::vector<Step> &steps, size_t i)
{
    return i < steps.size() ? "before step " + std::to_string(i) + " (" +
                                  std::to_string(static_cast<int>(steps[i].first)) + " on " +
                                  steps[i].second.toStdString() + ")"
                            : "after the last step";
}

TEST(DurableSave, TakesEveryStepInItsOrder)
{
    const std::vector<Step> steps = StepsOfASave();
    // Every new file is on disk before the record, the record before any
    // replacement, the previous versions before the first replacement.
    const size_t record = IndexOf(steps, SaveStep::WriteRecord);
    const size_t committed = IndexOf(steps, SaveStep::SyncRecordFolder);
    const size_t kept = IndexOf(steps, SaveStep::SyncPreviousFolder);
    const size_t replaced = IndexOf(steps, SaveStep::Replace);
    ASSERT_LT(committed, steps.size());
    EXPECT_LT(record, committed);
    EXPECT_LT(committed, kept);
    EXPECT_LT(kept, replaced);
    size_t syncs = 0;
    for (size_t i = 0; i < record; ++i)
        syncs += steps[i].first == SaveStep::SyncNew;
    EXPECT_EQ(syncs, 7u);
    EXPECT_EQ(steps.back().first, SaveStep::SyncRecordFolderAgain);
}

// A process killed at any step leaves a book that recovery makes wholly old
// (the record was not yet written) or wholly new, with nothing left behind.
TEST(DurableSave, AKillAtAnyStepLeavesTheBookWhole)
{
    const std::vector<Step> steps = StepsOfASave();
    const size_t recordWritten = IndexOf(steps, SaveStep::WriteRecord) + 1;
    for (size_t stop = 0; stop <= steps.size(); ++stop) {
        SCOPED_TRACE(Describe(steps, stop));
        BookFolder folder;
        size_t calls = 0;
        auto book = folder.newBook([&](SaveStep, const QString &) {
            if (calls++ == stop)
                throw Crash{};
            return 0;
        });
        if (stop < steps.size()) {
            EXPECT_THROW(book->save(), Crash);
        } else {
            EXPECT_FALSE(book->save().has_value());
        }

        EXPECT_FALSE(RecoverBook(MainBookColumns(), QDir(folder.path())).has_value());

        EXPECT_EQ(folder.state(), stop >= recordWritten ? "new" : "old");
        EXPECT_EQ(folder.strays(), QStringList());
        EXPECT_FALSE(HasUnfinishedSave(MainBookColumns(), QDir(folder.path())));
        if (folder.state() == "new") {
            for (int k = 0; k < folder.count(); ++k)
                EXPECT_EQ(ReadBytes(folder.previous(k)), folder.oldBytes(k)) << "previous of column " << k;
        }
    }
}

// A step that fails is reported with its file and a true reason, and says
// whether the save was committed; either way the book is whole.
TEST(DurableSave, AFailureAtAnyStepTellsWhatBecameOfTheBook)
{
    const std::vector<Step> steps = StepsOfASave();
    const size_t committed = IndexOf(steps, SaveStep::SyncRecordFolder) + 1;
    for (size_t failing = 0; failing < steps.size(); ++failing) {
        SCOPED_TRACE(Describe(steps, failing));
        BookFolder folder;
        size_t calls = 0;
        auto book = folder.newBook([&](SaveStep, const QString &) { return calls++ == failing ? EIO : 0; });

        const auto error = book->save();

        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, EIO);
        EXPECT_EQ(error->reason, FileReason(EIO));
        EXPECT_FALSE(error->fileName.isEmpty());
        EXPECT_EQ(error->committed, failing >= committed);
        if (!error->committed) {
            EXPECT_EQ(folder.state(), "old");
            EXPECT_EQ(folder.strays(), QStringList());
        }
        // The next use of the book finishes what was committed.
        Book reloaded(MainBookColumns(), QDir(folder.path()));
        EXPECT_FALSE(reloaded.load().unrecovered.has_value());
        EXPECT_EQ(folder.state(), error->committed ? "new" : "old");
        EXPECT_EQ(reloaded.values(0).size(), error->committed ? 3 : 2);
        EXPECT_EQ(folder.strays(), QStringList());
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
        ASSERT_TRUE(dir.mkpath(".orinote/previous"));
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
    const std::vector<Step> steps = StepsOfASave();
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

// The previous version of each file is there to copy back after a load that
// stopped early and a save, and after an erase.
TEST(DurableSave, KeepsThePreviousVersionOfEveryReplacedOrErasedFile)
{
    BookFolder folder;
    QFile::remove(folder.file(1));
    Book book(MainBookColumns(), QDir(folder.path()));
    EXPECT_EQ(book.load().columnsRead, 1);
    book.appendRow({"a", "b", "c", "d", "e", "f", "g"});
    ASSERT_FALSE(book.save().has_value());
    EXPECT_EQ(ReadBytes(folder.file(2)), QByteArray("\"c\"\r\n\"\"\r\n\"\"\r\n")) << "later columns were padded";
    for (int k = 0; k < folder.count(); ++k)
        EXPECT_EQ(ReadBytes(folder.previous(k)), k == 1 ? QByteArray("<missing>") : folder.oldBytes(k)) << k;

    // Erase keeps the whole book it erased, the files it leaves in place too.
    std::vector<QByteArray> saved;
    for (int k = 0; k < folder.count(); ++k)
        saved.push_back(ReadBytes(folder.file(k)));
    ASSERT_FALSE(book.erase().has_value());
    EXPECT_FALSE(QFile::exists(folder.file(0)));
    for (int k = 0; k < folder.count(); ++k)
        EXPECT_EQ(ReadBytes(folder.previous(k)), saved[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(ReadBytes(folder.file(2)), saved[2]);
    EXPECT_EQ(folder.strays(), QStringList());
}

TEST(DurableSave, RestoreBringsThePreviousVersionsBackAndUndoesItself)
{
    BookFolder folder;
    auto book = folder.newBook();
    ASSERT_FALSE(book->save().has_value());
    ASSERT_EQ(folder.state(), "new");
    const QDir dir(folder.path());

    QStringList restored;
    ASSERT_FALSE(RestorePrevious(MainBookColumns(), dir, &restored).has_value());
    EXPECT_EQ(restored.size(), folder.count());
    EXPECT_EQ(folder.state(), "old");

    ASSERT_FALSE(RestorePrevious(MainBookColumns(), dir, &restored).has_value());
    EXPECT_EQ(folder.state(), "new");
    EXPECT_EQ(folder.strays(), QStringList());
}

// Two saves, then Erase: restoring gives back the second save whole, never
// its first file beside the first save's other files.
TEST(DurableSave, RestoreAfterEraseGivesBackTheErasedBookWhole)
{
    BookFolder folder;
    auto second = folder.newBook();
    ASSERT_FALSE(second->save().has_value());  // previous: old; current: new
    ASSERT_FALSE(second->erase().has_value());

    ASSERT_FALSE(RestorePrevious(MainBookColumns(), QDir(folder.path()), nullptr).has_value());
    EXPECT_EQ(folder.state(), "new");
}

TEST(DurableSave, EraseThenSaveCanStillBeRestoredWhole)
{
    BookFolder folder;
    Book book(MainBookColumns(), QDir(folder.path()));
    book.load();
    ASSERT_FALSE(book.erase().has_value());
    Book restarted(MainBookColumns(), QDir(folder.path()));
    restarted.load();  // finds no first file: comes up empty
    restarted.appendRow({"x", "x", "x", "x", "x", "x", "x"});
    ASSERT_FALSE(restarted.save().has_value());

    ASSERT_FALSE(RestorePrevious(MainBookColumns(), QDir(folder.path()), nullptr).has_value());
    EXPECT_EQ(folder.state(), "old");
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
