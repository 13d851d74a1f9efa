/*
 * Tests FolderLock by taking it in a child process, so a take that hangs or crashes shows up as a
 * missing result rather than stopping the run. A parameterized suite builds each kind of lock
 * entry from test::LeftLocks() as if a dead holder had left it. It checks that the take succeeds,
 * that anything replaced is renamed aside rather than deleted, and that a second take meets
 * nothing blocking. Other tests cover a live holder, a QLockFile held in this process, and a
 * set-aside that must skip names already in use.
 */
#include "childprocess.h"
#include "filebytes.h"
#include "folderlock.h"
#include "leftlocks.h"
#include "sysfile.h"

#include <QDateTime>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::LeftLock;
using test::LiveHolder;
using test::ReadBytes;
using test::RunInChild;
using test::SetAsideNames;

// The child's result as TakeInChild parses it back; the state stays Unavailable until set.
struct Outcome {
    FolderLock::State state = FolderLock::State::Unavailable;
    QString note;
};

// Takes the folder in another process, which ends right after (holding it
// no longer), so that a take that hangs fails the test.
std::optional<Outcome> TakeInChild(const QString &folder)
{
    // The child writes the state's integer value, a newline, then the note in UTF-8, and
    // RunInChild hands those bytes back.
    const auto got = RunInChild([&] {
        const FolderLock lock{QDir(folder)};
        return QByteArray::number(static_cast<int>(lock.state())) + '\n' + lock.note().toUtf8();
    });
    // No result means the child gave no answer, which the callers report as a hang or crash.
    if (!got)
        return std::nullopt;
    // Only the first newline splits, and the number has none, so a note with its own newlines
    // stays whole: "2\na\nb" gives state 2 and note "a\nb".
    const qsizetype end = got->indexOf('\n');
    return Outcome{static_cast<FolderLock::State>(got->left(end).toInt()), QString::fromUtf8(got->mid(end + 1))};
}

// Starts as Missing and returns whatever sys::TypeOf left in it; a nonzero return is recorded as a
// non-fatal failure naming the path.
sys::EntryType TypeOf(const QString &path)
{
    sys::EntryType type = sys::EntryType::Missing;
    EXPECT_EQ(sys::TypeOf(path, type), 0) << path.toStdString();
    return type;
}

// The members are declared in this order because hidden and lockPath are built from book, which
// must be constructed first. scratch is a second folder for whatever a left lock keeps outside the
// book.
class LeftLockTest : public testing::TestWithParam<LeftLock> {
protected:
    QTemporaryDir book;
    QTemporaryDir scratch;
    QString hidden = book.filePath(QStringLiteral(".orinote"));
    QString lockPath = hidden + QStringLiteral("/lock");
};

TEST_P(LeftLockTest, IsTakenOverWithoutDeletingAnything)
{
    const LeftLock &left = GetParam();
    ASSERT_TRUE(QDir().mkpath(hidden));
    // Keeps alive whatever the maker needs until the test ends.
    std::shared_ptr<void> keep;
    if (!left.make(lockPath, scratch.path(), keep))
        GTEST_SKIP() << "cannot be made here";
    // The untouched file's bytes are read before the take, so the take can be shown not to have
    // written it.
    const QString untouched = left.untouched ? scratch.filePath(QString::fromLatin1(left.untouched)) : QString();
    const QByteArray untouchedBefore = untouched.isEmpty() ? QByteArray() : ReadBytes(untouched);

    const auto taken = TakeInChild(book.path());

    ASSERT_TRUE(taken) << "the take hung or crashed";
    EXPECT_EQ(taken->state, FolderLock::State::Held);
    EXPECT_EQ(TypeOf(lockPath), sys::EntryType::Regular);
    const QStringList aside = SetAsideNames(hidden);
    // A setAside of Missing means the entry is taken over in place: nothing is renamed and no note
    // is given.
    if (left.setAside == sys::EntryType::Missing) {
        EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
        EXPECT_TRUE(taken->note.isEmpty()) << taken->note.toStdString();
    } else {
        ASSERT_EQ(aside.size(), 1);
        // The name must be "lock.moved-" followed by eight date digits, a dash and six time
        // digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^lock\\.moved-\\d{8}-\\d{6}$")).match(aside[0]).hasMatch())
            << aside[0].toStdString();
        EXPECT_EQ(TypeOf(hidden + u'/' + aside[0]), left.setAside);
        EXPECT_TRUE(taken->note.contains(lockPath)) << taken->note.toStdString();
        EXPECT_TRUE(taken->note.contains(QStringLiteral("「%1」と名前を変えて残し").arg(aside[0])))
            << taken->note.toStdString();
        if (left.setAside == sys::EntryType::Folder) {
            EXPECT_EQ(ReadBytes(hidden + u'/' + aside[0] + QStringLiteral("/inside")), "kept");
        }
    }
    if (!untouched.isEmpty()) {
        EXPECT_EQ(ReadBytes(untouched), untouchedBefore) << "a file with another name is never written";
    } else {
        // With no untouched file, the child wrote the lock file itself, and its second line holds
        // this machine's host name.
        EXPECT_EQ(ReadBytes(lockPath).split('\n').value(1), QSysInfo::machineHostName().toUtf8())
            << "the holder's process, machine and start are written for a person who looks";
    }

    // The first child has exited by now, so this take finds a lock left by a process that no
    // longer runs.
    const auto again = TakeInChild(book.path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state, FolderLock::State::Held) << "a killed holder left nothing that blocks";
    EXPECT_TRUE(again->note.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FolderLock, LeftLockTest, testing::ValuesIn(test::LeftLocks()),
                         [](const testing::TestParamInfo<LeftLock> &info) { return info.param.name; });

TEST(FolderLockTest, ALiveHolderRefusesUntilItIsKilled)
{
    QTemporaryDir book;
    LiveHolder holder(book.path());
    ASSERT_TRUE(holder.ready());
    const QString lockPath = book.filePath(QStringLiteral(".orinote/lock"));
    const QByteArray written = ReadBytes(lockPath);

    // While the holder lives, the take is refused with no note, and the lock file keeps its bytes.
    const auto refused = TakeInChild(book.path());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->state, FolderLock::State::HeldElsewhere);
    EXPECT_TRUE(refused->note.isEmpty());
    EXPECT_EQ(ReadBytes(lockPath), written) << "a refused take writes nothing";

    holder.kill();
    const auto taken = TakeInChild(book.path());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->state, FolderLock::State::Held);
    EXPECT_TRUE(taken->note.isEmpty());
    EXPECT_TRUE(SetAsideNames(book.filePath(QStringLiteral(".orinote"))).isEmpty());
}

TEST(FolderLockTest, AFormerVersionStillRunningIsRespected)
{
    QTemporaryDir book;
    ASSERT_TRUE(QDir(book.path()).mkdir(QStringLiteral(".orinote")));
    // A QLockFile held on the same path by this process must also count as held elsewhere.
    QLockFile former(book.filePath(QStringLiteral(".orinote/lock")));
    ASSERT_TRUE(former.tryLock(0));

    const auto refused = TakeInChild(book.path());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->state, FolderLock::State::HeldElsewhere);
}

TEST(FolderLockTest, WhatWasSetAsideBeforeIsNeverReplaced)
{
    QTemporaryDir book;
    const QString hidden = book.filePath(QStringLiteral(".orinote"));
    ASSERT_TRUE(QDir().mkpath(hidden));
    // Taken now or within the next seconds: every name the set-aside may
    // choose first is in use already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Five names, one per second from now, each holding its own name as bytes so any overwrite
    // would show.
    for (int s = 0; s < 5; ++s) {
        earlier << QStringLiteral("lock.moved-") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        test::WriteBytes(hidden + u'/' + earlier.back(), earlier.back().toUtf8());
    }
    // A FIFO where the lock file belongs forces a set-aside, which must find a name past the five
    // in use.
    ASSERT_EQ(::mkfifo(QFile::encodeName(hidden + QStringLiteral("/lock")).constData(), 0644), 0);

    const auto taken = TakeInChild(book.path());

    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->state, FolderLock::State::Held);
    for (const QString &name : earlier)
        EXPECT_EQ(ReadBytes(hidden + u'/' + name), name.toUtf8());
    const QStringList aside = SetAsideNames(hidden);
    ASSERT_EQ(aside.size(), earlier.size() + 1);
    for (const QString &name : aside) {
        if (!earlier.contains(name)) {
            EXPECT_EQ(TypeOf(hidden + u'/' + name), sys::EntryType::Fifo) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace orinote
