/*
 * Builds the text of each command's own help page. Each page is a command's usage line, its
 * description and its options, followed by the options every command shares and the exit codes.
 * Those codes match ExitCode in console.h: 0 for success, 1 for failure, 2 for a usage error. Help
 * and Version fall back to the general page from HelpText. VersionText pastes ORINOTE_VERSION into
 * the string at compile time, so that macro must expand to a string literal.
 */
#include "helppages.h"

namespace orinote::bookcli {
namespace {

// Stored as UTF-8 bytes and decoded with fromUtf8 each time it is appended to a page.
const char kCommonOptions[] =
    "  --dir フォルダー           データのフォルダー (既定: 現在のフォルダー)\n"
    "  -h, --help                この説明を表示します\n";

}  // namespace

QString CommandHelpText(Command command)
{
    QString page;
    // Each case fills page and breaks. Help and Version return early, so the shared options are
    // not added to the general page here. An enum value with no case leaves page empty, and only
    // the shared tail is returned.
    switch (command) {
    case Command::Help:
    case Command::Version:
        return HelpText();
    // The export page states the rules the export command enforces: vcard only for main, no
    // overwriting of an existing file, and exit code 1 when columns are missing and --partial is
    // not given.
    case Command::Export:
        page = QStringLiteral(
            "使い方: orinote-book export [オプション]\n"
            "\n"
            "データを書き出します (標準出力か -o のファイルへ)。ほかのオリノートがフォルダーを\n"
            "使っていれば、ファイルには何も書き込まずに、確定している内容を読んで書き出します。\n"
            "\n"
            "オプション:\n"
            "  --book main|second        書き出すデータ (既定: main)\n"
            "  --format csv|vcard|json   形式 (既定: csv)。vcard はメインだけ\n"
            "  --encoding 文字コード      utf-8 (既定、BOM 付き。utf8 とも) か cp932 (sjis、\n"
            "                            shift_jis とも。csv だけ)\n"
            "  -o, --output ファイル      書き出し先 (既定と - は標準出力)。あるファイルは上書き\n"
            "                            しません\n"
            "  --vdir フォルダー          --format vcard で、カードを 1 枚ずつ「UID.vcf」としてフォルダー\n"
            "                            へ書き出します (khard や vdirsyncer が読む形)。内容の変わった\n"
            "                            カードだけを書き換えます\n"
            "  --partial                 列のファイルが欠けていても、ある列だけを書き出します\n"
            "                            (ない列は空。既定では書き出さずに終了コード 1)\n");
        break;
    case Command::Import:
        page = QStringLiteral(
            "使い方: orinote-book import ファイル [オプション]\n"
            "\n"
            "CSV ファイルの行をデータの末尾に追加して保存します。ファイルに - を指定すると\n"
            "標準入力から読みます。列は順番どおりに取り込み、1 行目が見出しと同じならその行を\n"
            "飛ばします。オリノートのウィンドウがフォルダーを使っている間は実行できません。\n"
            "\n"
            "オプション:\n"
            "  --book main|second        取り込む先 (既定: main)\n"
            "  --encoding 文字コード      auto (既定)、utf-8 (utf8 とも)、cp932 (sjis、shift_jis とも)\n");
        break;
    case Command::Check:
        page = QStringLiteral(
            "使い方: orinote-book check [オプション]\n"
            "\n"
            "データのファイルを調べ、問題があれば知らせます。何も書き込みません。\n"
            "問題がなければ終了コード 0、あれば 1 です。\n"
            "\n"
            "オプション:\n"
            "  --book main|second        調べるデータ (既定: 両方)\n");
        break;
    case Command::Versions:
        page = QStringLiteral(
            "使い方: orinote-book versions [オプション]\n"
            "\n"
            "保存してある以前の版を、番号と日時と行数で一覧にします。\n"
            "\n"
            "オプション:\n"
            "  --book main|second        一覧にするデータ (既定: 両方)\n");
        break;
    case Command::Restore:
        page = QStringLiteral(
            "使い方: orinote-book restore [番号] [オプション]\n"
            "\n"
            "以前の版に戻します。番号を省くと一番新しい版に戻します。戻す前のデータも版として\n"
            "残るので、もう一度 restore すると元に戻ります。オリノートのウィンドウがフォルダーを\n"
            "使っている間は実行できません。\n"
            "\n"
            "オプション:\n"
            "  --book main|second        戻すデータ (既定: 両方。番号を指定するときは必須)\n");
        break;
    }
    // Every command page ends with the shared options, then the exit codes.
    return page + QString::fromUtf8(kCommonOptions) +
           QStringLiteral("\n終了コード: 0 成功、1 失敗、2 使い方の誤り\n");
}

QString VersionText()
{
    // Adjacent string literals join into one at compile time, ending in a newline.
    return QStringLiteral("orinote-book " ORINOTE_VERSION "\n");
}

}  // namespace orinote::bookcli
