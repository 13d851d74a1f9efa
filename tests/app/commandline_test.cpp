// What orinote's command line asks for, read before any window exists.
#include "commandline.h"

#include <QHash>
#include <gtest/gtest.h>

namespace orinote {
namespace {

using Kind = StartFolder::Kind;

// The Environment looks names up in a fixed table; a name missing from it reads as an empty
// QByteArray, which is how Env({}) stands for an unset DISPLAY.
Environment Env(const QHash<QByteArray, QByteArray> &variables)
{
    return [variables](const char *name) { return variables.value(name); };
}

// Supplies a display so that the start cases are not ended by the no-display check.
const Environment WithDisplay = Env({{"DISPLAY", ":0"}});

struct StartCase {
    QStringList arguments;
    Kind kind;
    QString path;
};

TEST(CommandLine, ChoosesTheBookFolder)
{
    // No argument means the current folder, and "--" ends the options, so "--help" after it is a
    // folder. Qt options such as -platform take the next argument as their value, so "offscreen"
    // is not read as a folder.
    const StartCase cases[] = {
        {{}, Kind::Current, {}},
        {{"--documents"}, Kind::Documents, {}},
        {{"books"}, Kind::Given, "books"},
        {{"ドキュメント/帳面"}, Kind::Given, "ドキュメント/帳面"},
        {{"--", "--help"}, Kind::Given, "--help"},
        // Qt's own options are Qt's, with their values.
        {{"-platform", "offscreen", "books"}, Kind::Given, "books"},
        {{"--style=fusion", "-reverse"}, Kind::Current, {}},
        {{"-qwindowtitle", "title", "--documents"}, Kind::Documents, {}},
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = ReadCommandLine(c.arguments, WithDisplay);
        ASSERT_TRUE(line.start.has_value()) << line.error.toStdString();
        EXPECT_EQ(line.start->kind, c.kind);
        EXPECT_EQ(line.start->path, c.path);
        // A start writes nothing to either output or error.
        EXPECT_TRUE(line.output.isEmpty());
        EXPECT_TRUE(line.error.isEmpty());
    }
}

struct EndCase {
    QStringList arguments;
    int status;
    QString output;  // exactly
    QString error;   // a part of it
};

TEST(CommandLine, AnswersOrRefusesWithoutStarting)
{
    // Answers end with status 0 and refusals with 2. A folder given together with --help still
    // only prints the help.
    const EndCase cases[] = {
        {{"--help"}, 0, CommandLineHelp(), {}},
        {{"-h"}, 0, CommandLineHelp(), {}},
        {{"books", "--help"}, 0, CommandLineHelp(), {}},
        {{"--version"}, 0, "orinote 3.01\n", {}},
        {{"--bogus"}, 2, {}, "知らないオプションです: --bogus"},
        {{"-x"}, 2, {}, "知らないオプションです: -x"},
        {{"one", "two"}, 2, {}, "フォルダーは一つだけ"},
        {{"--documents", "books"}, 2, {}, "一緒に指定できません"},
        {{"-platform"}, 2, {}, "-platform には値が要ります"},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = ReadCommandLine(c.arguments, WithDisplay);
        EXPECT_FALSE(line.start.has_value());
        EXPECT_EQ(line.status, c.status);
        EXPECT_EQ(line.output, c.output);
        // Every refusal also points the user to "orinote --help".
        if (c.error.isEmpty())
            EXPECT_TRUE(line.error.isEmpty());
        else
            EXPECT_TRUE(line.error.contains(c.error) && line.error.contains("orinote --help"))
                << line.error.toStdString();
    }
}

TEST(CommandLine, HelpNamesEveryOption)
{
    for (const char *option : {"--documents", "--help", "--version", "[フォルダー]"})
        EXPECT_TRUE(CommandLineHelp().contains(QString::fromUtf8(option))) << option;
}

// Without a window system Qt would abort in English; the run ends first, in
// Japanese, unless a platform was asked for.
TEST(CommandLine, NoDisplayIsToldUnlessAPlatformIsGiven)
{
    // With no display variables the run ends with status 1 and NoDisplayMessage; an empty DISPLAY
    // counts as none.
    const CommandLine bare = ReadCommandLine({}, Env({}));
    EXPECT_FALSE(bare.start.has_value());
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.error, NoDisplayMessage());
    EXPECT_TRUE(ReadCommandLine({}, Env({{"DISPLAY", ""}})).error == NoDisplayMessage());

    // A Wayland display, QT_QPA_PLATFORM or a -platform option each lift the no-display check.
    EXPECT_TRUE(ReadCommandLine({}, Env({{"WAYLAND_DISPLAY", "wayland-0"}})).start.has_value());
    EXPECT_TRUE(ReadCommandLine({}, Env({{"QT_QPA_PLATFORM", "offscreen"}})).start.has_value());
    EXPECT_TRUE(ReadCommandLine({"-platform", "offscreen"}, Env({})).start.has_value());
    // Help and unknown options are answered before the display is checked, keeping their statuses
    // 0 and 2.
    EXPECT_EQ(ReadCommandLine({"--help"}, Env({})).status, 0);
    EXPECT_EQ(ReadCommandLine({"--bogus"}, Env({})).status, 2);
}

}  // namespace
}  // namespace orinote
