#include "booktables.h"
#include "clirun.h"
#include "options.h"

#include <gtest/gtest.h>

namespace orinote::bookcli {
namespace {

std::variant<Options, UsageError> Parse(const QStringList &arguments)
{
    return ParseOptions(QStringList{"orinote-book"} + arguments);
}

TEST(Options, RefuseWhatDoesNotFitTogetherInJapanese)
{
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
        const test::CliRun run = test::RunCli(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(Options, DefaultsAndChoices)
{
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
    EXPECT_EQ(std::get<Options>(Parse({"export", "-o", "-"})).outputFile, QString());  // standard output

    const auto imported = std::get<Options>(Parse({"import", "list.csv", "--encoding", "cp932"}));
    EXPECT_EQ(imported.inputFile, "list.csv");
    EXPECT_EQ(imported.importEncoding, InputEncoding::Cp932);
    EXPECT_EQ(std::get<Options>(Parse({"import", "l.csv"})).importEncoding, InputEncoding::Auto);

    EXPECT_EQ(std::get<Options>(Parse({"check"})).books, AllBooks());
    EXPECT_EQ(std::get<Options>(Parse({"restore", "--book", "main"})).books,
              std::vector<const BookDescription *>{&MainBook()});
}

TEST(Options, HelpIsJapaneseAndWinsOverEverythingElse)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"export", "-h"}}) {
        const test::CliRun run = test::RunCli(arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.outText().startsWith(QStringLiteral("使い方: orinote-book")));
        for (const char *command : {"export", "import", "check", "restore"})
            EXPECT_TRUE(run.outText().contains(QString::fromLatin1(command)));
    }
}

}  // namespace
}  // namespace orinote::bookcli
