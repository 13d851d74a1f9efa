/*
 * Tests the kept history of a book's files through Book, BookFiles, VersionStore, FolderLock and
 * the hidden-folder checks. A save or erase that changes something keeps one numbered version, and
 * a file that stays the same shares an inode between versions. Restore brings a version back only
 * when its files match its manifest; otherwise it leaves the folder exactly as it was.
 * VersionsToDrop thins the history by count and by day. The hidden-folder tests put symlinks,
 * FIFOs and wrong entry types where the code's own entries belong, then check that nothing outside
 * the book is touched and that each start renames and reports them.
 */
#include "bookfolder.h"
#include "committedfiles.h"
#include "filereason.h"
#include "folderlock.h"
#include "hiddenfolder.h"
#include "sysfile.h"
#include "versionpolicy.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <sys/stat.h>
#include <utime.h>

namespace orinote {
namespace {

using test::BookFolder;
using test::ReadBytes;
using test::SnapshotDir;
using test::WriteBytes;

// A row with the same text in each of its seven cells.
QStringList Row(const QString &text)
{
    return QStringList(7, text);
}

// Version numbers in the order versions() lists them; the tests take front() as the oldest.
std::vector<int> Numbers(const BookFiles &files)
{
    std::vector<int> numbers;
    for (const KeptVersion &v : files.versions())
        numbers.push_back(v.number);
    return numbers;
}

// Each save appends a distinct row, so every save changes the book and keeps a version.
void SaveRows(Book &book, int saves)
{
    for (int i = 0; i < saves; ++i) {
        book.appendRow(Row(QStringLiteral("row %1").arg(i)));
        ASSERT_FALSE(book.save().has_value());
    }
}

// A load that stopped at a missing file, then saves: the columns it never
// read come back with the version the first save kept.
TEST(History, ColumnsALoadNeverReadComeBackAfterManySaves)
{
    BookFolder folder;
    // With file 1 gone, the load stops after the first column, so columnsRead is 1.
    QFile::remove(folder.file(1));
    Book book(MainBookColumns(), folder.dir());
    ASSERT_EQ(book.load().columnsRead, 1);
    SaveRows(book, 5);
    // Counts line ends in file 2, which the load never read: the saves still filled it out to
    // column 0's length.
    EXPECT_EQ(ReadBytes(folder.file(2)).count("\r\n"), 7) << "later columns were padded to the first";

    const std::vector<int> numbers = Numbers(folder.files());
    ASSERT_EQ(numbers.size(), 5u);
    int restored = 0;
    // The oldest version was kept by the first save, while the files still held what the load saw;
    // restore reports the number it brought back.
    ASSERT_FALSE(folder.files().restore(numbers.front(), &restored).has_value());
    EXPECT_EQ(restored, numbers.front());
    for (int k = 0; k < folder.count(); ++k)
        EXPECT_EQ(ReadBytes(folder.file(k)), k == 1 ? QByteArray("<missing>") : folder.oldBytes(k)) << k;
    EXPECT_EQ(folder.strays(), QStringList());
}

TEST(History, AnErasedBookComesBackAfterManySaves)
{
    BookFolder folder;
    Book book(MainBookColumns(), folder.dir());
    book.load();
    // The erase keeps a version of the two-row book, so the six versions are that one plus one per
    // save.
    ASSERT_FALSE(book.erase().has_value());
    EXPECT_EQ(folder.state(), "erased");
    Book restarted(MainBookColumns(), folder.dir());
    // After the erase there is no column left to read.
    EXPECT_EQ(restarted.load().columnsRead, 0);
    SaveRows(restarted, 5);

    const std::vector<KeptVersion> versions = folder.files().versions();
    ASSERT_EQ(versions.size(), 6u);
    ASSERT_TRUE(versions.front().manifest.has_value());
    // The oldest version records Erase as what kept it, and column 0 there still has its two rows.
    EXPECT_EQ(versions.front().manifest->keptBy, ChangeKind::Erase);
    EXPECT_EQ(versions.front().manifest->files[0].rows, 2);
    ASSERT_FALSE(folder.files().restore(versions.front().number).has_value());
    EXPECT_EQ(folder.state(), "old");

    // The restore kept what it replaced: one more restore undoes it.
    ASSERT_FALSE(folder.files().restore(0).has_value());
    Book reloaded(MainBookColumns(), folder.dir());
    reloaded.load();
    // Five values: the rows saved after the erase.
    EXPECT_EQ(reloaded.values(0).size(), 5);
}

TEST(History, ASaveThatChangesNothingKeepsNoVersionAndWritesNothing)
{
    BookFolder folder;
    Book book(MainBookColumns(), folder.dir());
    book.load();
    struct stat before {};
    // File 3's inode before the save shows whether the save replaced the file.
    ASSERT_EQ(::stat(QFile::encodeName(folder.file(3)).constData(), &before), 0);

    ASSERT_FALSE(book.save().has_value());

    EXPECT_TRUE(folder.files().versions().empty());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file(3)).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Versions share the files that did not change: a column saved again with
// the same bytes is the same file in both versions.
TEST(History, VersionsShareUnchangedFiles)
{
    BookFolder folder;
    Book book(MainBookColumns(), folder.dir());
    book.load();
    // Only column 1 changes in each of the two saves, so each save keeps a version.
    book.model(1)->setData(book.model(1)->index(0), QStringLiteral("only the second column changes"));
    ASSERT_FALSE(book.save().has_value());
    book.model(1)->setData(book.model(1)->index(0), QStringLiteral("and again"));
    ASSERT_FALSE(book.save().has_value());
    const VersionStore store = folder.files().store();
    // Stats column k's file inside the folder of the given version number.
    const auto inode = [&](int number, int k) {
        struct stat st {};
        ::stat(QFile::encodeName(store.path(number) + QLatin1Char('/') + folder.columns()[static_cast<size_t>(k)].fileName)
                   .constData(),
               &st);
        return st.st_ino;
    };
    // Column 0 has the same bytes in both versions and so one inode; column 1 changed between
    // them.
    EXPECT_EQ(inode(1, 0), inode(2, 0));
    EXPECT_NE(inode(1, 1), inode(2, 1));
}

// The new bytes are compared with the file as they are made, a piece at a
// time: a file is left alone, and no version kept, only when its bytes are
// exactly the new ones, whichever piece a difference falls in; the others
// are never even staged.
TEST(History, AFileIsLeftAloneOnlyWhenItsBytesAreExactlyTheNewOnes)
{
    const QByteArray big = QByteArray("\"0123456789\"\r\n").repeated(300000);
    // A copy of big with one byte set to '9'. At (1 << 20) + 3 = 1,048,579, which is 7 into a line
    // (1,048,579 mod 14), the '6' becomes '9'.
    const auto changedAt = [&big](qsizetype at) {
        QByteArray bytes = big;
        bytes[at] = '9';
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray now;
        QByteArray next;
    };
    // The longer case cuts seven bytes, so the new file ends inside a line. The last-byte case
    // swaps the final '\n' for '\r' and keeps the length.
    const Case cases[] = {
        {"the same megabytes", big, big},
        {"the same line", "\"a\"\r\n", "\"a\"\r\n"},
        {"the file is shorter", "\"a\"\r\n", "\"a\"\r\n\"b\"\r\n"},
        {"the file is longer", big, big.first(big.size() - 7)},
        {"the file is empty", "", "\"a\"\r\n"},
        {"the first byte differs", big, changedAt(1)},
        {"a byte past the first megabyte differs", big, changedAt((1 << 20) + 3)},
        {"the last byte differs", big, big.first(big.size() - 1) + '\r'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookFolder folder;
        std::vector<ino_t> before;
        // Column 0 starts with this case's bytes and every other column with its old bytes; each
        // inode is recorded.
        for (int k = 0; k < folder.count(); ++k) {
            WriteBytes(folder.file(k), k == 0 ? c.now : folder.oldBytes(k));
            struct stat st {};
            ::stat(QFile::encodeName(folder.file(k)).constData(), &st);
            before.push_back(st.st_ino);
        }
        QStringList created;
        // The callback records each path made with CreateNew and returns 0 for every step, so the
        // files staged can be counted.
        const BookFiles files(folder.columns(), folder.dir(), [&created](SaveStep step, const QString &path) {
            if (step == SaveStep::CreateNew)
                created << path;
            return 0;
        });
        const auto error = files.replace([&](int k, const ByteSink &sink) {
            const QByteArray bytes = k == 0 ? c.next : folder.oldBytes(k);
            // Pieces of an odd size, so that they straddle the reader's.
            for (qsizetype at = 0; at < bytes.size(); at += 100003) {
                // For the 4,200,000-byte files this makes 41 pieces of 100,003 bytes and a last
                // one of 99,877.
                if (const int e = sink(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(100003, bytes.size() - at))))
                    return e;
            }
            return 0;
        });
        ASSERT_FALSE(error.has_value());
        const bool same = c.now == c.next;
        EXPECT_TRUE(ReadBytes(folder.file(0)) == c.next);
        for (int k = 0; k < folder.count(); ++k) {
            struct stat st {};
            ::stat(QFile::encodeName(folder.file(k)).constData(), &st);
            // Every other column keeps its inode; column 0 keeps it only when its bytes did not
            // change.
            EXPECT_EQ(st.st_ino == before[static_cast<size_t>(k)], k > 0 || same) << k;
        }
        EXPECT_EQ(folder.files().versions().size(), same ? 0u : 1u);
        EXPECT_EQ(created.size(), same ? 0 : 1) << "only a file that changes is written: " << created.join(' ').toStdString();
    }
}

TEST(History, TheCountLimitDropsTheOldestFirst)
{
    BookFolder folder;
    Book book(MainBookColumns(), folder.dir());
    book.load();
    // Five saves past the count limit, so the five oldest, numbers 1 to 5, are dropped.
    SaveRows(book, kKeepLastVersions + 5);
    const std::vector<int> numbers = Numbers(folder.files());
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kKeepLastVersions));
    EXPECT_EQ(numbers.front(), 6);
    EXPECT_EQ(numbers.back(), kKeepLastVersions + 5);
    EXPECT_EQ(folder.strays(), QStringList());
}

// The book in each version was saved on the day its files say: saves on
// earlier days keep the newest version of each of the last days.
TEST(History, TheNewestVersionOfEachRecentDayIsKept)
{
    BookFolder folder;
    Book book(MainBookColumns(), folder.dir());
    book.load();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int days = 40;
    for (int i = 0; i < days; ++i) {
        // The book on disk was saved (days - i) days ago.
        const qint64 then = now - static_cast<qint64>(days - i) * 86400;
        for (int k = 0; k < folder.count(); ++k) {
            const utimbuf times{then, then};
            ::utime(QFile::encodeName(folder.file(k)).constData(), &times);
        }
        book.appendRow(Row(QStringLiteral("day %1").arg(i)));
        ASSERT_FALSE(book.save().has_value());
    }
    const std::vector<KeptVersion> versions = folder.files().versions();
    // The last 20, and one for each of the 30 days before today back to the
    // oldest that still falls within them.
    EXPECT_EQ(versions.size(), static_cast<size_t>(kKeepDailyDays - 1));
    // The earliest day a kept version may fall on: kKeepDailyDays - 1 days before today.
    const QDate firstDay = QDate::currentDate().addDays(-(kKeepDailyDays - 1));
    for (const KeptVersion &v : versions)
        EXPECT_GE(v.manifest->saved.toLocalTime().date(), firstDay) << v.number;
}

TEST(VersionPolicy, KeepsTheLastAndTheNewestOfEachRecentDay)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char *what;
        std::vector<VersionStamp> versions;
        std::vector<int> dropped;
    };
    // count versions within the last hour, version i saved i seconds after an hour ago.
    const auto sameDay = [&](int count) {
        std::vector<VersionStamp> v;
        for (int i = 1; i <= count; ++i)
            v.push_back({i, now.addSecs(-3600 + i)});
        return v;
    };
    // Version i is saved i - count days from now: the last one now, the first count - 1 days back.
    const auto daily = [&](int count) {
        std::vector<VersionStamp> v;
        for (int i = 1; i <= count; ++i)
            v.push_back({i, now.addDays(i - count)});
        return v;
    };
    const auto range = [](int from, int to) {
        std::vector<int> r;
        for (int i = from; i <= to; ++i)
            r.push_back(i);
        return r;
    };
    // Three versions are all kept. Of 25, the five oldest go; of sixty daily ones, the thirty
    // oldest go. A version without a valid time is dropped even among 21.
    const Case cases[] = {
        {"few", sameDay(3), {}},
        {"more than the last ones, all today", sameDay(25), range(1, 5)},
        {"one a day for sixty days", daily(60), range(1, 30)},
        {"a damaged version without a time, old", [&] {
             auto v = sameDay(21);
             v[0].saved = QDateTime();
             return v;
         }(), {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VersionsToDrop(c.versions, now), c.dropped);
    }
    // Never more than both limits together.
    std::vector<VersionStamp> many;
    // 500 versions three hours apart reach back 1,500 hours, about 62 days.
    for (int i = 1; i <= 500; ++i)
        many.push_back({i, now.addSecs(-i * 3 * 3600)});
    const size_t kept = many.size() - VersionsToDrop(many, now).size();
    EXPECT_LE(kept, static_cast<size_t>(kKeepLastVersions + kKeepDailyDays));
    // More than the count limit alone, because the daily rule also keeps some older versions.
    EXPECT_GT(kept, static_cast<size_t>(kKeepLastVersions));
}

// A version whose files are not what its manifest says is never brought
// back, not even in part.
TEST(History, RestoreRefusesAVersionThatDoesNotMatchItsManifest)
{
    struct Case {
        const char *what;
        std::function<void(const QString &versionFolder, const BookFolder &)> damage;
    };
    const Case cases[] = {
        {"a file changed in place",
         [](const QString &v, const BookFolder &) { WriteBytes(v + "/net3.data", "\"changed\"\r\n\"x\"\r\n"); }},
        {"a file cut short", [](const QString &v, const BookFolder &) { QFile(v + "/net5.data").resize(3); }},
        {"a file missing", [](const QString &v, const BookFolder &) { QFile::remove(v + "/net7.data"); }},
        {"a file from another save, same length",
         [](const QString &v, const BookFolder &f) {
             QByteArray other = f.oldBytes(1);
             other[1] = 'X';
             // Removed before writing, so the version gets a new file rather than writing through
             // a link it may share with the book's own file.
             QFile::remove(v + "/net2.data");
             WriteBytes(v + "/net2.data", other);
         }},
        {"a file that should be missing",
         [](const QString &v, const BookFolder &) { WriteBytes(v + "/net4.data", "\"\"\r\n"); }},
        {"the manifest torn",
         [](const QString &v, const BookFolder &) { QFile(v + "/manifest").resize(20); }},
        {"a file replaced by a symlink",
         [](const QString &v, const BookFolder &f) {
             QFile::remove(v + "/net.data");
             QFile::link(f.file(0), v + "/net.data");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BookFolder folder;
        // This case removes file 3 before the save, so the version is made without it, and the
        // damage then adds net4.data.
        if (std::string(c.what) == "a file that should be missing")
            QFile::remove(folder.file(3));
        // The save keeps the current files as version 1 and writes the new ones, so the state is
        // "new".
        ASSERT_FALSE(folder.newBook()->save().has_value());
        const QString version = folder.files().store().path(1);
        c.damage(version, folder);
        // A whole-folder snapshot lets the test show that the refused restore changed nothing.
        const auto before = SnapshotDir(folder.path());

        const auto error = folder.files().restore(1);

        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->committed);
        EXPECT_EQ(error->reason, FileReason(EBADMSG));
        // The error names a path inside version 000001 of net.data's history.
        EXPECT_TRUE(error->fileName.startsWith(QStringLiteral(".orinote/versions/net.data/000001")))
            << error->fileName.toStdString();
        EXPECT_EQ(SnapshotDir(folder.path()), before);
        EXPECT_EQ(folder.state(), "new");
    }
}

TEST(History, RestoreOfAVersionThatIsNotThereSaysSo)
{
    BookFolder folder;
    // No save has run, so version 7 does not exist, and the files stay "old".
    const auto error = folder.files().restore(7);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_EQ(folder.state(), "old");
}

// Nothing in the hidden folder is followed through a symlink: whatever a
// link there points to stays exactly as it was, whatever the book does.
TEST(HiddenFolder, SymlinksInsideLeadNowhere)
{
    struct Case {
        const char *what;
        const char *link;  // made to point at the victim folder
        bool saveRefused;
    };
    // When saveRefused is true, the link replaces one of the outer folders and the save must fail
    // with sys::kNotOurs.
    const Case cases[] = {
        {"the hidden folder", ".orinote", true},
        {"the versions folder", ".orinote/versions", true},
        {"the book's versions", ".orinote/versions/net.data", true},
        {"a version folder", ".orinote/versions/net.data/000001", false},
        {"a version being made", ".orinote/versions/net.data/000001.new", false},
        {"a version being dropped", ".orinote/versions/net.data/000001.gone", false},
        {"the commit record", ".orinote/net.data.commit", false},
        {"the legacy previous folder", ".orinote/previous", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BookFolder folder;
        QTemporaryDir victim;
        for (const BookColumn &column : MainBookColumns())
            WriteBytes(victim.filePath(column.fileName), "victim's own");
        WriteBytes(victim.filePath("manifest"), "victim's own");
        const auto victimBefore = SnapshotDir(victim.path());
        const QString link = folder.dir().filePath(c.link);
        // The link's parent folders are made first, so the link can sit deep inside the hidden
        // folder.
        ASSERT_TRUE(folder.dir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(victim.path(), link));

        Book book(MainBookColumns(), folder.dir());
        book.load();
        book.appendRow(Row("x"));
        const auto saved = book.save();
        EXPECT_EQ(saved.has_value(), c.saveRefused);
        if (saved) {
            EXPECT_EQ(saved->code, sys::kNotOurs);
        }
        // Erase, restore and recovery run whatever the save returned, and each gets its own chance
        // to follow the link.
        book.erase();
        folder.files().restore(0);
        RecoverBook(MainBookColumns(), folder.dir());

        EXPECT_EQ(SnapshotDir(victim.path()), victimBefore);
        Book reloaded(MainBookColumns(), folder.dir());
        reloaded.load();
        // After all of that, every column still has as many values as column 0.
        for (int k = 1; k < folder.count(); ++k)
            EXPECT_EQ(reloaded.values(k).size(), reloaded.values(0).size()) << "column " << k;
    }
}

// At start, whatever is not ours is renamed aside, never deleted, and said.
TEST(HiddenFolder, WhatIsNotOursIsMovedAsideAtStart)
{
    BookFolder folder;
    QTemporaryDir victim;
    WriteBytes(victim.filePath("keep"), "victim's own");
    // The hidden folder itself is a symlink to the victim before any lock is taken.
    ASSERT_TRUE(QFile::link(victim.path(), folder.dir().filePath(".orinote")));

    auto lock = std::make_unique<FolderLock>(folder.dir());
    ASSERT_EQ(lock->state(), FolderLock::State::Held);
    const QStringList notes = lock->note().split(u'\n');
    // The lock is released before the book saves and before the second FolderLock below.
    lock.reset();

    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(QStringLiteral("「%1」はオリノートが作ったものではなく、シンボリックリンクでした")
                                           .arg(HiddenPath(folder.dir()))))
        << notes.front().toStdString();
    EXPECT_TRUE(notes.front().contains(QStringLiteral(".orinote.moved-"))) << notes.front().toStdString();
    EXPECT_TRUE(QFileInfo(HiddenPath(folder.dir())).isDir());
    EXPECT_FALSE(QFileInfo(HiddenPath(folder.dir())).isSymLink());
    EXPECT_EQ(ReadBytes(victim.filePath("keep")), QByteArray("victim's own"));
    // And the book saves again, keeping its version inside the book folder.
    ASSERT_FALSE(folder.newBook()->save().has_value());
    EXPECT_EQ(folder.files().versions().size(), 1u);
    EXPECT_EQ(SnapshotDir(victim.path()).size(), 1u);

    // Deeper in: a version that is a symlink, a book's history that is a file.
    ASSERT_TRUE(QFile::link(victim.path(), HiddenPath(folder.dir(), "versions/net.data/000003")));
    WriteBytes(HiddenPath(folder.dir(), "versions/secondstage.data"), "not a folder");
    // Taking the lock again reaches deeper entries: it gives one note for the symlinked version
    // and one for the file where a book's versions folder belongs.
    const FolderLock again(folder.dir());
    EXPECT_EQ(again.note().count(QStringLiteral("はオリノートが作ったものではなく")), 2) << again.note().toStdString();
    // The moved-aside symlink is not counted as a version.
    EXPECT_EQ(folder.files().versions().size(), 1u);
    EXPECT_EQ(SnapshotDir(victim.path()).size(), 1u);
}

// A record that is not a small regular file is never read whole, never
// waited on, and never taken for a whole one.
TEST(HiddenFolder, OddRecordsNeverHangOrCount)
{
    struct Case {
        const char *what;
        std::function<bool(const QString &record)> make;
    };
    // The sparse file starts with a few lines of record text but is 104,857,600 bytes long; the
    // symlink points at a name that does not exist.
    const Case cases[] = {
        {"a FIFO", [](const QString &r) { return ::mkfifo(QFile::encodeName(r).constData(), 0600) == 0; }},
        {"a huge sparse file",
         [](const QString &r) {
             WriteBytes(r, "orinote-commit 2\nversion 0\nreplace net.data\nend\n");
             return QFile(r).resize(qint64(100) << 20);
         }},
        {"a dangling symlink", [](const QString &r) { return QFile::link(r + ".nowhere", r); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BookFolder folder;
        ASSERT_TRUE(folder.dir().mkpath(".orinote"));
        for (int k = 0; k < folder.count(); ++k)
            WriteBytes(NewVersionPath(folder.file(k)), folder.newBytes(k));
        ASSERT_TRUE(c.make(folder.files().recordPath()));

        // A reader that may not recover takes the files as they stand.
        FileError error;
        // Runs on another thread with a ten-second limit, so a read that blocks on the record
        // fails the test.
        auto finding = std::async(std::launch::async, [&] { return FindCommittedFiles(MainBookColumns(), folder.dir(), &error); });
        ASSERT_EQ(finding.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the reader waited";
        const std::optional<CommittedFiles> committed = finding.get();
        ASSERT_TRUE(committed.has_value()) << error.reason.toStdString();
        for (int k = 0; k < folder.count(); ++k)
            EXPECT_EQ(committed->paths.at(static_cast<size_t>(k)), folder.files().columnPath(k));

        auto recovering = std::async(std::launch::async, [&] { return RecoverBook(MainBookColumns(), folder.dir()); });
        ASSERT_EQ(recovering.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "recovery waited";
        // Recovery returns no error, keeps the old files and leaves no unfinished save.
        EXPECT_FALSE(recovering.get().has_value());
        EXPECT_EQ(folder.state(), "old");
        EXPECT_FALSE(HasUnfinishedSave(MainBookColumns(), folder.dir()));
    }
}

TEST(HiddenFolder, ARecordThatIsAFolderIsMovedAsideAtStart)
{
    BookFolder folder;
    // A folder sits where the commit record belongs.
    ASSERT_TRUE(folder.dir().mkpath(".orinote/net.data.commit"));
    // While the program runs, the save is refused and the old files stay.
    EXPECT_TRUE(folder.newBook()->save().has_value()) << "refused while running";
    EXPECT_EQ(folder.state(), "old");

    QStringList notes;
    // The start-time check moves the folder aside with one note, and afterwards the save goes
    // through.
    ASSERT_EQ(CheckHiddenFolder(folder.dir(), &notes), 0);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(QStringLiteral("net.data.commit」はオリノートが作ったものではなく、フォルダーでした")))
        << notes.front().toStdString();
    EXPECT_FALSE(folder.newBook()->save().has_value());
    EXPECT_EQ(folder.state(), "new");
}

}  // namespace
}  // namespace orinote
