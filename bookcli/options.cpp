/*
 * Turns the command-line words into Options, or into a UsageError whose Japanese message ends with
 * a pointer to --help. QCommandLineParser checks the syntax first. Then --help and --version end
 * parsing early, the command word and its positional arguments are checked, and options that
 * belong to other commands are refused. After that the book, format, encoding, output and vdir are
 * settled in an order the later checks rely on: vCard needs the main book, cp932 export needs CSV,
 * and --vdir needs vCard. HelpText is the single page that --help shows.
 */
#include "options.h"

#include "booktables.h"
#include "versionstore.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <optional>

namespace orinote::bookcli {
namespace {

// Options given a value name take a value; kPartial, kHelp and kVersion are plain flags.
// Descriptions are left empty because HelpText holds all the help.
const QCommandLineOption kDir(QStringLiteral("dir"), QString(), QStringLiteral("DIR"));
const QCommandLineOption kBook(QStringLiteral("book"), QString(), QStringLiteral("BOOK"));
const QCommandLineOption kFormat(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
const QCommandLineOption kEncoding(QStringLiteral("encoding"), QString(), QStringLiteral("ENCODING"));
// -o and --output are one option, and messages use names().last(), so they say --output.
const QCommandLineOption kOutput(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                 QStringLiteral("FILE"));
const QCommandLineOption kVdir(QStringLiteral("vdir"), QString(), QStringLiteral("DIR"));
const QCommandLineOption kPartial(QStringLiteral("partial"));
const QCommandLineOption kHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption kVersion(QStringLiteral("version"));

// The command words, matched case-sensitively. help is absent because ParseOptions handles it on
// its own.
const std::pair<QString, Command> kCommands[] = {{QStringLiteral("export"), Command::Export},
                                                 {QStringLiteral("import"), Command::Import},
                                                 {QStringLiteral("check"), Command::Check},
                                                 {QStringLiteral("restore"), Command::Restore},
                                                 {QStringLiteral("versions"), Command::Versions}};

std::optional<Command> CommandNamed(const QString &name)
{
    // A linear search; a name that is not listed gives nullopt.
    const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&name](const auto &c) { return c.first == name; });
    return known == std::end(kCommands) ? std::nullopt : std::optional<Command>(known->second);
}

// The names people type for the two encodings, all meaning one of them.
QString EncodingNamed(const QString &typed)
{
    // Lowercases, so UTF8 becomes utf-8 and SJIS becomes cp932. utf-8, cp932, auto and anything
    // unknown come back lowercased but otherwise unchanged, for the caller to accept or refuse.
    const QString name = typed.toLower();
    if (name == u"utf8")
        return QStringLiteral("utf-8");
    if (name == u"sjis" || name == u"shift_jis" || name == u"shift-jis")
        return QStringLiteral("cp932");
    return name;
}

// The option the parser's own (English) error text is about.
QString OptionInError(const QString &errorText)
{
    // Takes the first single-quoted part, so a text such as Missing value after '--dir'. gives
    // --dir. The whole text is returned when nothing is quoted.
    const QRegularExpressionMatch quoted = QRegularExpression(QStringLiteral("'([^']*)'")).match(errorText);
    return quoted.hasMatch() ? quoted.captured(1) : errorText;
}

UsageError Usage(const QString &message)
{
    return {message + QStringLiteral("\n使い方は orinote-book --help で表示します。")};
}

QString Dashed(const QString &name)
{
    // A one-letter name gets one dash (o gives -o); a longer name gets two (output gives
    // --output).
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode, -dir is read as --dir rather than as the three flags -d -i -r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({kDir, kBook, kFormat, kEncoding, kOutput, kVdir, kPartial, kHelp, kVersion});
    // An unknown option is reported first; any other parse failure is reported as a missing value.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return Usage(QStringLiteral("知らないオプションです: %1").arg(Dashed(unknown.first())));
        return Usage(QStringLiteral("オプション %1 の値がありません。").arg(OptionInError(parser.errorText())));
    }

    Options options;
    const QStringList words = parser.positionalArguments();
    // --help is checked before anything else, so import --help shows the import page even without
    // a file. A following word that names no command falls back to Command::Help.
    if (parser.isSet(kHelp)) {
        // The page of the command named, if any; the whole page otherwise.
        if (!words.isEmpty())
            options.helpPage = CommandNamed(words.first()).value_or(Command::Help);
        return options;
    }
    // --version takes effect whatever words follow, but only when --help is absent.
    if (parser.isSet(kVersion)) {
        options.command = Command::Version;
        return options;
    }
    if (words.isEmpty())
        return Usage(QStringLiteral("コマンド (export、import、check、versions、restore) を指定してください。"));

    const QString &name = words.first();
    // The word help, unlike --help, refuses an unknown command name and any extra words.
    if (name == u"help") {
        if (words.size() > 2)
            return Usage(QStringLiteral("余分な引数があります: %1").arg(words.at(2)));
        if (words.size() == 2) {
            const std::optional<Command> page = CommandNamed(words.at(1));
            if (!page)
                return Usage(QStringLiteral("知らないコマンドです: %1").arg(words.at(1)));
            options.helpPage = *page;
        }
        return options;
    }
    const std::optional<Command> command = CommandNamed(name);
    if (!command)
        return Usage(QStringLiteral("知らないコマンドです: %1").arg(name));
    options.command = *command;

    // restore takes a version number, if any.
    const bool restoreVersion = options.command == Command::Restore && words.size() == 2;
    const qsizetype wantedWords = options.command == Command::Import || restoreVersion ? 2 : 1;
    if (words.size() < wantedWords)
        return Usage(QStringLiteral("import には読み込む CSV ファイルを指定してください。"));
    if (words.size() > wantedWords)
        return Usage(QStringLiteral("余分な引数があります: %1").arg(words.at(wantedWords)));
    if (options.command == Command::Import)
        options.inputFile = words.at(1);
    if (restoreVersion) {
        options.version = VersionNumberOf(words.at(1));
        // A number of zero or less from VersionNumberOf is refused. A numbered restore must also
        // name a single book.
        if (options.version <= 0)
            return Usage(QStringLiteral("版の番号が正しくありません: %1 (orinote-book versions で一覧を表示します)")
                             .arg(words.at(1)));
        if (!parser.isSet(kBook))
            return Usage(QStringLiteral("版の番号を指定するときは --book main か --book second も指定してください。"));
    }

    struct OnlyFor {
        const QCommandLineOption *option;
        std::vector<Command> commands;
    };
    // Options that belong to certain commands. This check runs before any value is read, so check
    // --format json is refused as unusable with check before json is looked at.
    const OnlyFor restricted[] = {
        {&kFormat, {Command::Export, Command::Import}},
        {&kEncoding, {Command::Export, Command::Import}},
        {&kOutput, {Command::Export}},
        {&kVdir, {Command::Export}},
        {&kPartial, {Command::Export}},
    };
    for (const OnlyFor &r : restricted) {
        if (parser.isSet(*r.option) &&
            std::find(r.commands.begin(), r.commands.end(), options.command) == r.commands.end())
            return Usage(QStringLiteral("%1 は %2 では使えません。").arg(Dashed(r.option->names().last()), name));
    }

    if (parser.isSet(kDir))
        options.dir = QDir(parser.value(kDir));

    // The value is compared in lowercase with each book's id, and the message repeats it
    // lowercased. Without --book, export and import use the main book alone and the other commands
    // use every book.
    if (parser.isSet(kBook)) {
        const QString id = parser.value(kBook).toLower();
        const auto &books = AllBooks();
        const auto book = std::find_if(books.begin(), books.end(), [&id](const auto *b) { return b->id == id; });
        if (book == books.end())
            return Usage(QStringLiteral("--book には main か second を指定してください: %1").arg(id));
        options.books = {*book};
    } else if (options.command == Command::Export || options.command == Command::Import) {
        options.books = {&MainBook()};
    } else {
        options.books = AllBooks();
    }

    if (parser.isSet(kFormat)) {
        // Only export and import get this far with --format. csv suits both, while vcard and json
        // suit export alone. Any other value on import gets the import-specific message.
        const QString format = parser.value(kFormat).toLower();
        if (format == u"csv")
            options.format = ExportFormat::Csv;
        else if (format == u"vcard" && options.command == Command::Export)
            options.format = ExportFormat::VCard;
        else if (format == u"json" && options.command == Command::Export)
            options.format = ExportFormat::Json;
        else if (options.command == Command::Import)
            return Usage(QStringLiteral("import で読める形式は csv だけです: %1").arg(format));
        else
            return Usage(QStringLiteral("--format には csv、vcard、json のどれかを指定してください: %1").arg(format));
    }
    // Runs after both book and format are settled. vCard is reachable only for export, whose list
    // holds a single book, so front() is that book.
    if (options.format == ExportFormat::VCard && options.books.front() != &MainBook())
        return Usage(QStringLiteral("vCard で書き出せるのはメインのデータ (--book main) だけです。"));

    // Aliases come through EncodingNamed, so SJIS works for both commands. Export writes utf-8
    // with a BOM and allows cp932 only for CSV. Import also accepts auto. The else branch can only
    // be import, because the restriction table has already refused other commands.
    if (parser.isSet(kEncoding)) {
        const QString encoding = EncodingNamed(parser.value(kEncoding));
        if (options.command == Command::Export) {
            if (encoding == u"utf-8")
                options.exportEncoding = TextEncoding::Utf8WithBom;
            else if (encoding == u"cp932" && options.format == ExportFormat::Csv)
                options.exportEncoding = TextEncoding::Cp932;
            else if (encoding == u"cp932")
                return Usage(QStringLiteral("vCard と JSON は UTF-8 でだけ書き出します。"));
            else
                return Usage(QStringLiteral("--encoding には utf-8 か cp932 を指定してください: %1").arg(encoding));
        } else {
            if (encoding == u"auto")
                options.importEncoding = InputEncoding::Auto;
            else if (encoding == u"utf-8")
                options.importEncoding = InputEncoding::Utf8;
            else if (encoding == u"cp932")
                options.importEncoding = InputEncoding::Cp932;
            else
                return Usage(
                    QStringLiteral("--encoding には auto、utf-8、cp932 のどれかを指定してください: %1").arg(encoding));
        }
    }
    // The restriction table has already limited this flag to export.
    options.partial = parser.isSet(kPartial);
    // -o - leaves outputFile unset. isSet(kOutput) still holds, so --vdir with -o - is refused
    // below as well.
    if (parser.isSet(kOutput) && parser.value(kOutput) != u"-")  // "-": standard output, as usual
        options.outputFile = parser.value(kOutput);
    if (parser.isSet(kVdir)) {
        // format must already be VCard here; any other format, whether set or left as it was, is
        // refused.
        if (options.format != ExportFormat::VCard)
            return Usage(QStringLiteral("--vdir は --format vcard と一緒に使います。"));
        if (parser.isSet(kOutput))
            return Usage(QStringLiteral("--vdir と -o は一緒に使えません。"));
        options.vdirFolder = parser.value(kVdir);
    }
    return options;
}

// The whole help page as one literal. It lists the commands, the options ParseOptions accepts, the
// CSV headings and the exit codes.
QString HelpText()
{
    return QStringLiteral(
        "使い方: orinote-book <コマンド> [オプション]\n"
        "\n"
        "Orinote のデータ (メイン: net.data ～ net7.data、SecondStage: secondstage.data ～\n"
        "secondstage12.data) を、ウィンドウを開かずに扱います。データのフォルダーは現在の\n"
        "フォルダーか、--dir で指定したフォルダーです。\n"
        "\n"
        "コマンド:\n"
        "  export             データを書き出します (標準出力か -o のファイルへ)\n"
        "  import ファイル     CSV ファイルの行をデータの末尾に追加して保存します (- は標準入力)\n"
        "  check              データのファイルを調べ、問題があれば知らせます\n"
        "  versions           保存してある以前の版を一覧にします\n"
        "  help [コマンド]     コマンドの説明を表示します\n"
        "  restore [番号]      以前の版に戻します (番号を省くと一番新しい版。戻す前のデータも\n"
        "                     版として残るので、もう一度 restore すると元に戻ります)\n"
        "\n"
        "オプション:\n"
        "  --dir フォルダー           データのフォルダー (既定: 現在のフォルダー)\n"
        "  --book main|second        メインか SecondStage か (export と import の既定: main、\n"
        "                            check、versions、restore の既定: 両方。restore で番号を\n"
        "                            指定するときは必須)\n"
        "  --format csv|vcard|json   export の形式 (既定: csv)。vcard はメインだけ。import は csv だけ\n"
        "  --encoding 文字コード      export: utf-8 (既定、BOM 付き) か cp932 (csv だけ)\n"
        "                            import: auto (既定)、utf-8、cp932\n"
        "                            (utf8 は utf-8、sjis・shift_jis は cp932 と同じ。値の大文字と\n"
        "                            小文字は区別しません)\n"
        "  -o, --output ファイル      export の書き出し先 (既定と - は標準出力)。データのファイルと\n"
        "                            同じ名前や .orinote の中には書き出しません\n"
        "  --vdir フォルダー          --format vcard で、カードを 1 枚ずつ「UID.vcf」としてフォルダーへ\n"
        "                            書き出します (khard や vdirsyncer が読む形)。内容の変わった\n"
        "                            カードだけを書き換え、ほかのファイルには触れません\n"
        "  --partial                 export: 列のファイルが欠けていても、ある列だけを書き出します\n"
        "                            (ない列は空。既定では書き出しません)\n"
        "  -h, --help                この説明を表示します (コマンドの後なら、そのコマンドの説明)\n"
        "  --version                 版を表示します\n"
        "\n"
        "CSV の 1 行目は見出し (メイン: 名前, E-mail, E-mail(2, URL, その他1, その他2, その他3)\n"
        "です。import は列を順番どおりに取り込み、1 行目が見出しと同じならその行を飛ばします。\n"
        "import と restore は、Orinote のウィンドウがそのフォルダーを使っている間は実行できません。\n"
        "\n"
        "例:\n"
        "  orinote-book export --format vcard -o 連絡先.vcf\n"
        "  orinote-book export --format vcard --vdir ~/.contacts/orinote\n"
        "  orinote-book export --book second --encoding cp932 -o secondstage.csv\n"
        "  orinote-book import 住所録.csv\n"
        "  orinote-book --dir ~/orinote check\n"
        "  orinote-book versions --book main\n"
        "  orinote-book restore 12 --book main\n"
        "\n"
        "終了コード: 0 成功、1 失敗 (check では問題あり)、2 使い方の誤り\n");
}

}  // namespace orinote::bookcli
