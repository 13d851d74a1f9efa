/*
 * Tests the command-line parser and the program's visible behaviour. ParseOptions is called
 * directly through Parse, while test::RunCli runs the command to check exit codes, standard output
 * and standard error. A refused combination must yield a UsageError whose Japanese message
 * contains a given phrase, and when run it must exit with 2 and print nothing on standard output.
 * Help and version requests exit with 0. Reading from standard input is checked by starting the
 * built program through a real pipe.
 */
#include "booktables.h"
#include "clirun.h"
#include "options.h"

#include "filebytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace orinote::bookcli {
namespace {

// ParseOptions receives the whole argument list with a program name in front, so tests can pass
// only what a user types after that name.
std::variant<Options, UsageError> Parse(const QStringList &arguments)
{
    return ParseOptions(QStringList{"orinote-book"} + arguments);
}

TEST(Options, RefuseWhatDoesNotFitTogetherInJapanese)
{
    // Each pair holds the arguments and a fragment the error message must contain. Only that
    // fragment is compared, not the whole message: for export --dir with no value, the message
    // only has to mention --dir.
    const std::pair<QStringList, QString> cases[] = {
        {{}, "コマンド"},
        {{"frobnicate"}, "知らないコマンドです: frobnicate"},
        {{"export", "--colour"}, "知らないオプションです: --colour"},
        {{"export", "--dir"}, "--dir"},
        {{"import"}, "CSV ファイル"},
        {{"import", "a.csv", "b.csv"}, "余分な引数があります: b.csv"},
        {{"check", "-o", "x"}, "--output は check では使えません"},
        {{"restore", "--format", "csv"}, "--format は restore では使えません"},
        {{"export", "--book", "third"}, "main か second"},
        {{"export", "--format", "xml"}, "csv、vcard、json"},
        {{"import", "a.csv", "--format", "json"}, "csv だけ"},
        {{"export", "--book", "second", "--format", "vcard"}, "メインのデータ"},
        {{"export", "--format", "json", "--encoding", "cp932"}, "UTF-8 でだけ"},
        {{"export", "--encoding", "latin1"}, "utf-8 か cp932"},
        {{"import", "a.csv", "--encoding", "latin1"}, "auto、utf-8、cp932"},
        {{"export", "--vdir", "cards"}, "--vdir は --format vcard と"},
        {{"export", "--format", "json", "--vdir", "cards"}, "--vdir は --format vcard と"},
        {{"export", "--format", "vcard", "--vdir", "cards", "-o", "x.vcf"}, "--vdir と -o は一緒に使えません"},
        {{"check", "--vdir", "cards"}, "--vdir は check では使えません"},
    };
    for (const auto &[arguments, says] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto parsed = Parse(arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_TRUE(std::get<UsageError>(parsed).message.contains(says)) << std::get<UsageError>(parsed).message.toStdString();
        // The same arguments are also run as the program, whose error path must exit with 2 and
        // leave standard output empty.
        const test::CliRun run = test::RunCli(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(Options, DefaultsAndChoices)
{
    // --format=vcard shows that the equals form is accepted next to separate values. With no
    // --book, only the main book is chosen.
    const auto exported = std::get<Options>(Parse({"export", "--dir", "/tmp/x", "--format=vcard", "-o", "out.vcf"}));
    EXPECT_EQ(exported.command, Command::Export);
    EXPECT_EQ(exported.dir.path(), "/tmp/x");
    EXPECT_EQ(exported.books, std::vector<const BookDescription *>{&MainBook()});
    EXPECT_EQ(exported.format, ExportFormat::VCard);
    EXPECT_EQ(exported.outputFile, "out.vcf");

    const auto csv = std::get<Options>(Parse({"export", "--book", "second", "--encoding", "cp932"}));
    EXPECT_EQ(csv.books, std::vector<const BookDescription *>{&SecondStageBook()});
    EXPECT_EQ(csv.format, ExportFormat::Csv);
    EXPECT_EQ(csv.exportEncoding, TextEncoding::Cp932);
    EXPECT_EQ(std::get<Options>(Parse({"export"})).exportEncoding, TextEncoding::Utf8WithBom);
    // -o - means standard output and is stored as an empty file name, while import keeps "-" as
    // its input file below.
    EXPECT_EQ(std::get<Options>(Parse({"export", "-o", "-"})).outputFile, QString());  // standard output

    const auto imported = std::get<Options>(Parse({"import", "list.csv", "--encoding", "cp932"}));
    EXPECT_EQ(imported.inputFile, "list.csv");
    EXPECT_EQ(imported.importEncoding, InputEncoding::Cp932);
    EXPECT_EQ(std::get<Options>(Parse({"import", "l.csv"})).importEncoding, InputEncoding::Auto);

    // check without --book covers every book, while restore narrows to the one named.
    EXPECT_EQ(std::get<Options>(Parse({"check"})).books, AllBooks());
    EXPECT_EQ(std::get<Options>(Parse({"restore", "--book", "main"})).books,
              std::vector<const BookDescription *>{&MainBook()});
}

TEST(Options, HelpIsJapaneseAndWinsOverEverythingElse)
{
    // Both a lone --help and -h after the unknown frobnicate print a usage page naming export,
    // import, check and restore, and exit with 0.
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"frobnicate", "-h"}}) {
        const test::CliRun run = test::RunCli(arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.outText().startsWith(QStringLiteral("使い方: orinote-book")));
        for (const char *command : {"export", "import", "check", "restore"})
            EXPECT_TRUE(run.outText().contains(QString::fromLatin1(command)));
    }
    // -h after an invalid format and directory still prints the export page and exits with 0
    // instead of reporting a usage error.
    const test::CliRun page = test::RunCli({"export", "--format", "xml", "--dir", "/nowhere", "-h"});
    EXPECT_EQ(page.code, 0);
    EXPECT_TRUE(page.outText().startsWith(QStringLiteral("使い方: orinote-book export")));
}

TEST(Options, TakeTheSpellingsPeopleType)
{
    struct Case {
        QStringList arguments;
        std::function<bool(const Options &)> holds;
    };
    // Values match regardless of case, and several spellings name one encoding. For example, utf8
    // and UTF-8 both give UTF-8 with BOM, while sjis, Shift_JIS, shift-jis and CP932 all give code
    // page 932.
    const Case cases[] = {
        {{"export", "--format", "CSV"}, [](const Options &o) { return o.format == ExportFormat::Csv; }},
        {{"export", "--format", "vCard"}, [](const Options &o) { return o.format == ExportFormat::VCard; }},
        {{"export", "--format", "JSON"}, [](const Options &o) { return o.format == ExportFormat::Json; }},
        {{"export", "--book", "Second"}, [](const Options &o) { return o.books.front() == &SecondStageBook(); }},
        {{"export", "--encoding", "utf8"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Utf8WithBom; }},
        {{"export", "--encoding", "UTF-8"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Utf8WithBom; }},
        {{"export", "--encoding", "sjis"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Cp932; }},
        {{"export", "--encoding", "Shift_JIS"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Cp932; }},
        {{"export", "--encoding", "shift-jis"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Cp932; }},
        {{"export", "--encoding", "CP932"}, [](const Options &o) { return o.exportEncoding == TextEncoding::Cp932; }},
        {{"import", "a.csv", "--encoding", "SJIS"}, [](const Options &o) { return o.importEncoding == InputEncoding::Cp932; }},
        {{"import", "a.csv", "--encoding", "Utf8"}, [](const Options &o) { return o.importEncoding == InputEncoding::Utf8; }},
        {{"import", "a.csv", "--encoding", "AUTO"}, [](const Options &o) { return o.importEncoding == InputEncoding::Auto; }},
        {{"import", "-"}, [](const Options &o) { return o.inputFile == "-"; }},
        {{"export", "--partial"}, [](const Options &o) { return o.partial; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const auto parsed = Parse(c.arguments);
        // The streamed message is only evaluated when the assertion fails, which is exactly when
        // parsed holds a UsageError, so std::get cannot throw here.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message.toStdString();
        EXPECT_TRUE(c.holds(std::get<Options>(parsed)));
    }
    // What stays refused: a vCard in code page 932, an encoding that is neither.
    EXPECT_TRUE(std::holds_alternative<UsageError>(Parse({"export", "--format", "VCARD", "--encoding", "SJIS"})));
    // euc-jp is refused as an export encoding, and check refuses --partial.
    EXPECT_TRUE(std::holds_alternative<UsageError>(Parse({"export", "--encoding", "euc-jp"})));
    EXPECT_TRUE(std::holds_alternative<UsageError>(Parse({"check", "--partial"})));
}

TEST(Options, VersionAndEachCommandsOwnPage)
{
    const test::CliRun version = test::RunCli({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version line goes to standard output with a trailing newline, and standard error stays
    // empty.
    EXPECT_EQ(version.out, "orinote-book 3.01\n");
    EXPECT_TRUE(version.err.isEmpty());

    const QByteArray general = test::RunCli({"help"}).out;
    EXPECT_EQ(general, test::RunCli({"--help"}).out);
    // For each command, help <command> and <command> --help must print byte-identical pages that
    // start with that command's usage line and differ from the general page.
    for (const char *command : {"export", "import", "check", "versions", "restore"}) {
        SCOPED_TRACE(command);
        const test::CliRun asked = test::RunCli({"help", command});
        const test::CliRun flagged = test::RunCli({command, "--help"});
        EXPECT_EQ(asked.code, 0);
        EXPECT_EQ(flagged.code, 0);
        EXPECT_EQ(asked.out, flagged.out);
        EXPECT_TRUE(asked.outText().startsWith(QStringLiteral("使い方: orinote-book %1").arg(command)))
            << asked.outText().toStdString();
        EXPECT_NE(asked.out, general);
        EXPECT_TRUE(asked.err.isEmpty());
    }
    EXPECT_TRUE(test::RunCli({"help", "export"}).outText().contains("--partial"));
    EXPECT_TRUE(test::RunCli({"help", "import"}).outText().contains(QStringLiteral("標準入力")));

    // An unknown help topic is a usage error: exit code 2, empty standard output, and the message
    // on standard error.
    const test::CliRun unknown = test::RunCli({"help", "frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("知らないコマンドです: frobnicate")));
}

// Standard input needs the real program: a pipe, as a shell gives it.
TEST(Options, ImportFromStandardInput)
{
    QTemporaryDir dir;
    QProcess program;
    program.setProgram(QStringLiteral(ORINOTE_BOOK_PROGRAM));
    program.setArguments({"--dir", dir.path(), "import", "-", "--encoding", "sjis"});
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    program.write(QByteArray("\x83\x65\x83\x58\x83\x67,t@x\r\n"));  // テスト in code page 932
    // Closing the write channel sends end of input; without it the program would keep reading and
    // the wait below would time out.
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(QStringLiteral("「標準入力」から 1 行")));
    // The first column lands in net.data and the second in net2.data, each quoted and ended with
    // CRLF, with the name still stored as the same code page 932 bytes.
    EXPECT_EQ(test::ReadBytes(dir.filePath("net.data")), "\"\x83\x65\x83\x58\x83\x67\"\r\n");
    EXPECT_EQ(test::ReadBytes(dir.filePath("net2.data")), "\"t@x\"\r\n");

    // A FIFO named as the file is still refused rather than waited on.
    ASSERT_EQ(::mkfifo(dir.filePath("fifo").toLocal8Bit().constData(), 0600), 0);
    // Exit code 1 rather than 2 separates this failure from the usage errors above, and the
    // message names the FIFO's path.
    const test::CliRun fifo = test::RunCli({"--dir", dir.path(), "import", dir.filePath("fifo")});
    EXPECT_EQ(fifo.code, 1);
    EXPECT_TRUE(fifo.err.contains(dir.filePath("fifo")));
}

}  // namespace
}  // namespace orinote::bookcli
