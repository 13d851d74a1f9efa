// Entering the folder the command line chose, before anything is locked there.
#include "startfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orinote {
namespace {

// Each test gets a fresh temporary folder. TearDown restores the working directory captured at
// construction, because the tests change the process-wide current directory. Otherwise later tests
// would start inside a removed temporary folder.
class StartFolderTest : public testing::Test {
protected:
    void TearDown() override { QDir::setCurrent(before); }

    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    QStringList told;
    // Collects every message passed to the callback, so tests can require no message or exactly
    // one.
    std::function<void(const QString &)> tell = [this](const QString &m) { told << m; };
};

TEST_F(StartFolderTest, AGivenFolderBecomesTheWorkingDirectory)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("帳面"));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The relative name resolves against the current directory set on the line before.
    ASSERT_TRUE(EnterStartFolder({StartFolder::Kind::Given, "帳面"}, tell));
    // canonicalPath resolves symbolic links, so the comparison holds even when the temporary
    // folder's path runs through one.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.filePath("帳面")).canonicalPath());
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(StartFolderTest, TheCurrentFolderStays)
{
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // A default-constructed StartFolder must succeed and leave the working directory where it was.
    ASSERT_TRUE(EnterStartFolder({}, tell));
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

// Nothing is made for a folder the user named: a typing error must not
// start an empty book somewhere unexpected.
TEST_F(StartFolderTest, AMissingOrPlainFileIsRefusedAndNothingIsMade)
{
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &name : {QStringLiteral("無い"), QStringLiteral("file")}) {
        SCOPED_TRACE(name.toStdString());
        told.clear();
        EXPECT_FALSE(EnterStartFolder({StartFolder::Kind::Given, dir.filePath(name)}, tell));
        // The missing name and the plain file get the same message, which quotes the path exactly
        // as it was given.
        EXPECT_EQ(told, QStringList{QStringLiteral("フォルダー「%1」がありません。").arg(dir.filePath(name))});
        EXPECT_EQ(QDir::currentPath(), before);
    }
    EXPECT_FALSE(QDir(dir.path()).exists("無い"));
}

TEST_F(StartFolderTest, TheDocumentsFolderIsOrinoteInsideDocuments)
{
    const QString folder = DocumentsBookFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).fileName(), "Orinote");
    // The folder must be named Orinote and sit directly inside Qt's writable documents location.
    EXPECT_EQ(QFileInfo(folder).path(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

}  // namespace
}  // namespace orinote
