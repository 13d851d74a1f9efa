/*
 * Parses the arguments, turns a usage error into a message and its own exit code, and stops every
 * command that touches books when the folder path is missing or names a file. Help and version
 * write their text straight to out; every other command is handed the parsed options and the
 * console and returns its own exit code.
 */
#include "bookcli.h"

#include "checkcommand.h"
#include "console.h"
#include "exportcommand.h"
#include "helppages.h"
#include "importcommand.h"
#include "options.h"
#include "restorecommand.h"
#include "versionscommand.h"

#include <QFileInfo>

#include <optional>

namespace orinote::bookcli {
namespace {

// A wrong folder must not pass for an empty book.
std::optional<QString> FolderProblem(const QDir &dir)
{
    // A path that does not exist and a path to a file get different messages; a folder that exists
    // passes, even when it is empty.
    const QFileInfo folder(dir.path());
    if (!folder.exists())
        return QStringLiteral("フォルダー「%1」がありません。").arg(dir.path());
    if (!folder.isDir())
        return QStringLiteral("「%1」はフォルダーではありません。").arg(dir.path());
    return std::nullopt;
}

}  // namespace

int RunBookCli(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    const Console console{out, err};
    const auto parsed = ParseOptions(arguments);
    if (const auto *usage = std::get_if<UsageError>(&parsed)) {
        console.complain(usage->message);
        return kUsageError;
    }
    const Options &options = std::get<Options>(parsed);
    // Help and version read no book, so a wrong folder does not stop them.
    if (options.command != Command::Help && options.command != Command::Version) {
        if (const auto problem = FolderProblem(options.dir)) {
            console.complain(*problem);
            return kFailure;
        }
    }
    switch (options.command) {
    case Command::Help:
        out.write(CommandHelpText(options.helpPage).toUtf8());
        return kSuccess;
    case Command::Version:
        out.write(VersionText().toUtf8());
        return kSuccess;
    case Command::Export:
        return RunExport(options, console);
    case Command::Import:
        return RunImport(options, console);
    case Command::Check:
        return RunCheck(options, console);
    case Command::Restore:
        return RunRestore(options, console);
    case Command::Versions:
        return RunVersions(options, console);
    }
    // Reached when the command matches none of the cases above.
    return kUsageError;
}

}  // namespace orinote::bookcli
