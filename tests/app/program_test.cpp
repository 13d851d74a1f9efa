// The built orinote as a user starts it: options answered without a window
// or a trace in the folder, and the books kept in the folder asked for.
#include "commandline.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace orinote {
namespace {

// Stays -1 when the program did not exit normally, for example when it crashed or was killed.
struct Outcome {
    int status = -1;
    QString output;
    QString error;
};

class ProgramTest : public testing::Test {
protected:
    // A user's environment without a display, in its own home folder.
    QProcessEnvironment environment() const
    {
        // Display, platform and XDG_CONFIG_HOME variables are removed so the program sees no
        // window system and reads its configuration under HOME.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"})
            env.remove(QString::fromLatin1(name));
        // A temporary HOME means the documents folder comes from this test's own
        // .config/user-dirs.dirs.
        env.insert("HOME", home.path());
        // LANG C.UTF-8 with LC_ALL removed gives the program a UTF-8 locale for its Japanese names
        // and messages.
        env.insert("LANG", "C.UTF-8");
        env.remove("LC_ALL");
        return env;
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const
    {
        process.setProcessEnvironment(env);
        // Running in work lets workEntries reveal anything the program leaves in its current
        // folder.
        process.setWorkingDirectory(work.path());
        process.start(QStringLiteral(ORINOTE_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    Outcome run(const QStringList &arguments, const QProcessEnvironment &env) const
    {
        QProcess process;
        start(process, arguments, env);
        EXPECT_TRUE(process.waitForFinished(10000));
        // The exit code counts only for a normal exit; a crash gives -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts the window and waits until it holds a folder's lock.
    void expectBooksIn(const QStringList &arguments, const QProcessEnvironment &env, const QString &folder) const
    {
        QProcess process;
        start(process, arguments, env);
        // Waits up to 10 seconds for ".orinote" to appear, taken as the sign that the lock is
        // held. The program is then killed, because it does not end by itself.
        const bool locked = QTest::qWaitFor([&] { return QDir(folder).exists(".orinote"); }, 10000);
        process.kill();
        process.waitForFinished(5000);
        EXPECT_TRUE(locked) << "no .orinote in " << folder.toStdString() << ": "
                            << process.readAllStandardError().toStdString();
    }

    QStringList workEntries() const
    {
        // Hidden is included so that a stray ".orinote" would show up.
        return QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    QTemporaryDir work;
};

TEST_F(ProgramTest, HelpAndVersionAnswerWithoutDisplayOrFolder)
{
    const struct {
        const char *option;
        QString output;
    } cases[] = {{"--help", CommandLineHelp()}, {"-h", CommandLineHelp()}, {"--version", VersionText()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome got = run({QString::fromLatin1(c.option)}, environment());
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.output, c.output);
        EXPECT_EQ(got.error, "");
    }
    // Answering an option leaves no entry in the working folder.
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(' ').toStdString();
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoInJapanese)
{
    const Outcome got = run({}, environment());
    // Any non-zero status will do here, but the message must match exactly. An unknown option
    // still gives 2 even without a display.
    EXPECT_NE(got.status, 0);
    EXPECT_EQ(got.error, NoDisplayMessage());
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(' ').toStdString();

    const Outcome unknown = run({"--bogus"}, environment());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.error.startsWith("知らないオプションです")) << unknown.error.toStdString();
}

TEST_F(ProgramTest, AFolderGivenHoldsTheBooks)
{
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(QDir(work.path()).mkdir("帳面"));
    expectBooksIn({"帳面"}, env, work.filePath("帳面"));
    // Only the given folder is in work, so ".orinote" was made inside it.
    EXPECT_EQ(workEntries(), QStringList{"帳面"});

}

// The menu's start: Orinote in the documents folder the desktop names, made
// on first start.
TEST_F(ProgramTest, DocumentsStartsInOrinoteInTheDocumentsFolder)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
    QFile dirs(home.filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The file holds the entry with "$HOME" in it, and the program is expected to find the folder
    // under this test's HOME.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n");
    dirs.close();
    ASSERT_TRUE(QDir(home.path()).mkdir("ドキュメント"));

    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The "Orinote" subfolder does not exist yet; the start is expected to make it.
    expectBooksIn({"--documents"}, env, home.filePath("ドキュメント/Orinote"));
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(' ').toStdString();
    // Neither the working folder nor HOME gets a ".orinote" of its own.
    EXPECT_FALSE(QDir(home.path()).exists(".orinote"));
}

}  // namespace
}  // namespace orinote
