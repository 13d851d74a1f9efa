#include "bookfiles.h"
#include "bookfolder.h"
#include "booktables.h"
#include "filebytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using test::ReadBytes;
using test::SnapshotDir;
using test::WriteBytes;

// A folder where a save was committed and then killed before any file was
// replaced: "old" in place, "new" waiting beside it.
class UnfinishedSaveFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(".orinote/previous"));
        QByteArray record = "orinote-commit 1\n";
        for (const BookColumn &c : MainBookColumns()) {
            WriteBytes(dir.filePath(c.fileName), "\"old\"\r\n");
            WriteBytes(NewVersionPath(dir.filePath(c.fileName)), "\"new\"\r\n");
            record += c.fileName.toUtf8() + '\n';
        }
        WriteBytes(dir.filePath(".orinote/net.data.commit"), record + "end\n");
    }

    QTemporaryDir dir;
    QStringList told;
    std::function<void(const QString &)> tell = [this](const QString &m) { told << m; };
};

TEST_F(UnfinishedSaveFolder, ASecondStartIsToldAndTouchesNothing)
{
    FolderLock running{QDir(dir.path())};
    ASSERT_EQ(running.state(), FolderLock::State::Held);
    const auto before = SnapshotDir(dir.path());
    const auto hiddenBefore = SnapshotDir(dir.filePath(".orinote"));

    EXPECT_EQ(TakeBookFolder(QDir(dir.path()), tell), nullptr);

    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QDir(dir.path()).absolutePath()));
    EXPECT_TRUE(told[0].contains(QStringLiteral("オリノートがすでに開いています")));
    EXPECT_EQ(SnapshotDir(dir.path()), before);
    EXPECT_EQ(SnapshotDir(dir.filePath(".orinote")), hiddenBefore);
}

TEST_F(UnfinishedSaveFolder, TheFirstStartFinishesTheSave)
{
    const auto lock = TakeBookFolder(QDir(dir.path()), tell);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->state(), FolderLock::State::Held);
    EXPECT_TRUE(told.isEmpty());
    for (const BookColumn &c : MainBookColumns())
        EXPECT_EQ(ReadBytes(dir.filePath(c.fileName)), QByteArray("\"new\"\r\n")) << c.fileName.toStdString();
    EXPECT_FALSE(HasUnfinishedSave(MainBookColumns(), QDir(dir.path())));
}

}  // namespace
}  // namespace orinote
