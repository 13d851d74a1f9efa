/*
 * Turns argv into a CommandLine decision before any Qt application object exists. ReadCommandLine
 * walks the arguments once, collecting flags and folder arguments and skipping Qt's own options.
 * It then picks, in order, help, version, usage errors, a missing display or a start folder.
 * AnswerCommandLine feeds it the real argv and environment and returns the folder when the window
 * should start; otherwise it writes output and error and leaves the exit status in status.
 */
#include "commandline.h"

#include <cstdio>
#include <cstdlib>

namespace orinote {
namespace {

// Exit status for a malformed command line; it is distinct from the EXIT_FAILURE used when no
// display is found.
constexpr int UsageStatus = 2;

// Qt reads these itself (with one dash or two); the first set takes a value.
const QStringList &QtOptionsWithValue()
{
    // Function-local statics: each list is built once, on its first call, and shared by every
    // later lookup.
    static const QStringList options = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),        QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("display"),          QStringLiteral("geometry"),
        QStringLiteral("name"),     QStringLiteral("title"),              QStringLiteral("visual"),
        QStringLiteral("ncols"),    QStringLiteral("cmap"),
    };
    return options;
}

const QStringList &QtFlags()
{
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"),  QStringLiteral("sync"),
    };
    return flags;
}

CommandLine Usage(const QString &problem)
{
    CommandLine line;
    // Every usage error gets the same pointer to --help appended after the problem text.
    line.error = problem + QStringLiteral("\n詳しくは orinote --help をご覧ください。\n");
    line.status = UsageStatus;
    return line;
}

CommandLine Print(const QString &text)
{
    CommandLine line;
    line.output = text;
    return line;
}

// Converts the text to the locale's 8-bit encoding and writes all of it. Returns true only when
// fwrite took every byte and the flush succeeded, so an error that surfaces only at the flush
// still counts as a failure. An empty text writes nothing and fails only if the flush does.
bool WriteAll(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream)
               == static_cast<size_t>(bytes.size())
        && std::fflush(stream) == 0;
}

}  // namespace

QString CommandLineHelp()
{
    return QStringLiteral(
        "使い方: orinote [オプション] [フォルダー]\n"
        "\n"
        "オリノートのウィンドウを開き、フォルダーにある一覧のファイル (net.data …、\n"
        "secondstage.data …) を読み書きします。フォルダーを指定しないときは、\n"
        "現在のフォルダーを使います。\n"
        "\n"
        "オプション:\n"
        "  --documents   ドキュメントフォルダーの中の「Orinote」を使います\n"
        "                (なければ作ります。デスクトップのメニューから起動したときはこれ)\n"
        "  -h, --help    この説明を表示して終了します\n"
        "  --version     版を表示して終了します\n"
        "\n"
        "Qt のオプション (-platform、-style など) も使えます。\n");
}

QString VersionText()
{
    // ORINOTE_VERSION must expand to a string literal, since it is joined to the text by literal
    // concatenation.
    return QStringLiteral("orinote " ORINOTE_VERSION "\n");
}

QString NoDisplayMessage()
{
    return QStringLiteral(
        "オリノート: 画面 (ディスプレイ) が見つからないため、ウィンドウを開けません。\n"
        "X11 か Wayland のデスクトップの中で起動してください "
        "(環境変数 DISPLAY も WAYLAND_DISPLAY も設定されていません)。\n");
}

CommandLine ReadCommandLine(const QStringList &arguments, const Environment &environment)
{
    bool help = false;
    bool version = false;
    bool documents = false;
    // A QT_QPA_PLATFORM set in the environment counts as a platform asked for, so the display
    // check below is then skipped.
    bool platformGiven = !environment("QT_QPA_PLATFORM").isEmpty();
    QStringList folders;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After --, any argument is a folder; so is any argument not starting with a dash, and a
        // lone dash. For example, orinote -- -x gives the folder -x.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            folders.append(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            help = true;
        } else if (argument == u"--version") {
            version = true;
        } else if (argument == u"--documents") {
            documents = true;
        } else {
            // Qt's own options, as Qt reads them: -name value or -name=value.
            const QString bare = argument.mid(argument.startsWith(u"--") ? 2 : 1);
            const QString name = bare.section(u'=', 0, 0);
            if (QtOptionsWithValue().contains(name)) {
                if (name == u"platform")
                    platformGiven = true;
                // Without =, the value is the next argument, consumed by advancing i. For example,
                // -style as the last argument has no value and is a usage error.
                if (!bare.contains(u'=') && ++i >= arguments.size())
                    return Usage(QStringLiteral("オプション %1 には値が要ります。").arg(argument));
            } else if (!QtFlags().contains(bare) && !bare.startsWith(u"qmljsdebugger=")) {
                // Reached for anything that is neither a Qt value option, a Qt flag nor a
                // qmljsdebugger= setting. Reading stops at the first such option.
                return Usage(QStringLiteral("知らないオプションです: %1").arg(argument));
            }
        }
    }

    // The order of these checks decides which result wins. Help beats version, and both beat every
    // later problem: orinote --help a b prints help despite its two folders. An unknown option or
    // a missing value has already ended the run inside the loop.
    if (help)
        return Print(CommandLineHelp());
    if (version)
        return Print(VersionText());
    if (folders.size() > 1)
        return Usage(QStringLiteral("フォルダーは一つだけ指定してください。"));
    if (documents && !folders.isEmpty())
        return Usage(QStringLiteral("--documents とフォルダーは一緒に指定できません。"));
    // The display check comes after the usage checks, so usage mistakes are reported even without
    // a display. It ends with EXIT_FAILURE rather than the usage status.
    if (!platformGiven && environment("DISPLAY").isEmpty() && environment("WAYLAND_DISPLAY").isEmpty()) {
        CommandLine line;
        line.error = NoDisplayMessage();
        line.status = EXIT_FAILURE;
        return line;
    }

    CommandLine line;
    // With neither --documents nor a folder, the default StartFolder stands, which means the
    // current folder.
    line.start = StartFolder{};
    if (documents)
        line.start->kind = StartFolder::Kind::Documents;
    // A given folder replaces the whole StartFolder. Since --documents together with a folder was
    // refused above, at most one of these two branches takes effect.
    if (!folders.isEmpty())
        line.start = StartFolder{StartFolder::Kind::Given, folders.first()};
    return line;
}

std::optional<StartFolder> AnswerCommandLine(int argc, char **argv, int &status)
{
    QStringList arguments;
    // Starts at 1 to skip argv[0], the program name.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // ReadCommandLine takes the environment as a function; here that function reads the process
    // environment through qgetenv.
    const CommandLine line = ReadCommandLine(arguments, [](const char *name) { return qgetenv(name); });
    // When there is a start folder, nothing is printed and status is left untouched.
    if (line.start)
        return line.start;
    // Standard output is written first, and standard error only if that write succeeded. A failed
    // write turns status 0 into EXIT_FAILURE but keeps a non-zero status such as the usage status
    // 2.
    status = line.status;
    // Help piped into a full disk or a closed reader is a failed run.
    if (!WriteAll(stdout, line.output) || !WriteAll(stderr, line.error))
        status = status == 0 ? EXIT_FAILURE : status;
    return std::nullopt;
}

}  // namespace orinote
