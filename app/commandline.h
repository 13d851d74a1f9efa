#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orinote {

// The folder a run keeps its books in, as the command line chose it.
struct StartFolder {
    enum class Kind { Current, Documents, Given };
    Kind kind = Kind::Current;
    QString path;  // Given only, as typed
};

// What the command line asks for. Either the window starts in folder, or the
// program prints output (standard output) or error (standard error) and ends
// with status; nothing is opened or touched then.
struct CommandLine {
    std::optional<StartFolder> start;
    QString output;
    QString error;
    int status = 0;
};

using Environment = std::function<QByteArray(const char *name)>;

QString CommandLineHelp();
QString VersionText();
QString NoDisplayMessage();

// Reads the arguments (without the program name). Qt's own options
// (-platform, -style, ...) are left for Qt. Runs before the application
// object exists, so it needs no window system; without one, and with no
// platform asked for, the run ends with NoDisplayMessage.
CommandLine ReadCommandLine(const QStringList &arguments, const Environment &environment);

// main's part: reads argv, prints what has to be printed. Returns the folder
// to start in, or the exit status when the run ends here.
std::optional<StartFolder> AnswerCommandLine(int argc, char **argv, int &status);

}  // namespace orinote
