/*
 * Holds the text of four help pages as constant arrays of lines and hands them out. HelpPageLines
 * copies the chosen page into a QStringList, building the maker page from prefix and address
 * pairs. HelpPageText joins the lines with a CR LF after each one, the last included. The pages
 * differ from one another in small ways, such as U+3000 indentation and which full stop a line
 * ends with, and each line is kept exactly as written.
 */
#include "helppages.h"

#include "makeraddresses.h"

#include <QStringView>

namespace orinote {
namespace {

// One entry per line, so each line can be read against its source.
// Watch the two full stops: "｡" is U+FF61, "。" is U+3002.

constexpr QStringView kInitialLines[] = {
    u"●ソフトのインストール",
    u"\u3000Setup.exeをクリックします。",
    u"\u3000セットアップウィザードに従ってください。",
    u"●ソフトのアン・インストール",
    u"\u3000コントロールパネルの",
    u"  [アプリケーションの削除]で行ってください。",
    u"●ソフトの起動",
    u"\u3000アイコンをクリックするとソフトが起動します。",
    u"\u3000\"ショートカット\"を作成すると便利でしょう。",
    u"●始めは",
    u"\u3000[読込]から開始します。",
    u"\u3000[読込]をクリックすると他ボタンが有効になります。",
    u"●流れは・・・",
    u"\u3000[読込][登録][保存]と覚えましょう。",
    u"\u3000[読込]に続けて入力欄に記述していきましょう。",
    u"●用途・・・",
    u"\u3000自由、気ままに使用して下さい。",
    u"\u3000自分自身の\"ID\"や\"パスワード\"等の管理整理。",
    u"\u3000友達リスト。",
    u"\u3000取引先などのデータベース等に。",
};

// Same headings as kInitialLines, but without the leading U+3000 and with different lines under
// 用途.
constexpr QStringView kUsage1Lines[] = {
    u"●ソフトのインストール",
    u"Setup.exeをクリックします｡",
    u"セットアップウィザードに従ってください｡",
    u"●ソフトのアン・インストール",
    u"コントロールパネルの",
    u"[アプリケーションの削除] で行ってください｡",
    u"●ソフトの起動",
    u"アイコンをクリックするとソフトが起動します｡",
    u"ショートカットを作成すると便利でしょう。",
    u"●始めは",
    u"[読込] から開始します｡",
    u"[読込] をクリックすると他ボタンが有効になります｡",
    u"●流れは・・・",
    u"[読込][登録][保存]と覚えましょう。",
    u"[読込] に続けて入力欄に記述していきましょう｡",
    u"●用途・・・",
    u"友達リスト｡",
    u"取引先などのデータベース等に｡",
    u"情報管理。",
    u"自由気ままにお使い下さい。",
};

constexpr QStringView kUsage2Lines[] = {
    u"●[読込]ボタン",
    u"既存のデータファイルを読込みます。",
    u"新規の場合は何も表示されません。",
    u"●[登録]ボタン",
    u"登録欄の表示を反映します。",
    u"空欄の場合でも保存されます。",
    u"●[消去]ボタン",
    u"登録データをすべて消去します。",
    u"間違いの無いように。",
    u"●[クリアー]ボタン",
    u"登録欄をすべてクリアーします。",
    u"NotDataでも反映、保存されます。",
    u"●「変換」ボタン",
    u"データリストをクリックして選択して下さい。",
    u"選択後、「変換」ボタンを押すと",
    u"テキスト形式でボックスに反映します。",
    u"ボックス内でコピー＆ペースト等が可能です。",
};

// Each line is a fixed prefix followed directly by its address (if any).
struct MakerLine {
    QStringView prefix;
    QStringView address;
};

// A line with no address has an empty view, which adds nothing after the prefix.
constexpr MakerLine kMakerLines[] = {
    {u"●Homepage : ", maker::kHomepage},
    {u" : ", maker::kAuthorPage},
    {u"●E-mail : ", maker::kEmail},
    {u"●すべてがFree！！！", {}},
    {u"●すべてが低機能！！！", {}},
};

// N comes from the array's type, so the list is reserved to its exact size.
template <std::size_t N>
QStringList ToList(const QStringView (&lines)[N])
{
    QStringList list;
    list.reserve(N);
    for (const QStringView line : lines)
        list.append(line.toString());
    return list;
}

QStringList MakerPageLines()
{
    QStringList list;
    for (const MakerLine &line : kMakerLines)
        list.append(line.prefix.toString() + line.address.toString());
    return list;
}

}  // namespace

QStringList HelpPageLines(HelpPage page)
{
    switch (page) {
    case HelpPage::Initial: return ToList(kInitialLines);
    case HelpPage::Usage1: return ToList(kUsage1Lines);
    case HelpPage::Usage2: return ToList(kUsage2Lines);
    case HelpPage::Maker: return MakerPageLines();
    }
    // Reached only for a value outside the four pages, and gives an empty page.
    return {};
}

QString HelpPageText(HelpPage page)
{
    QString text;
    // Every line, the last one too, ends in CR LF: lines a and b give a\r\nb\r\n.
    for (const QString &line : HelpPageLines(page))
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace orinote
