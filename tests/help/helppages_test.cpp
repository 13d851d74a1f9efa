/*
 * Checks the fixed help pages character by character. A parameterised suite compares each page's
 * CR LF text and its line list against the expected vectors. A landmark table pins single
 * look-alike characters by code point, so swapping one for a near twin fails at an exact line and
 * position. The maker page is built from the address settings, and a separate test requires those
 * addresses to sit under the reserved example domains. HelpPageText and HelpPageLines must agree:
 * the list equals the text split on CR LF with the empty tail dropped.
 */
#include "helppages.h"
#include "makeraddresses.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;
using orinote::HelpPage;
using orinote::HelpPageLines;
using orinote::HelpPageText;

namespace {

// The look-alike characters are spelled by code point so they cannot be
// mistaken for each other here: \uFF61 halfwidth full stop, \u3002 ideographic
// full stop, \u3000 ideographic space.

const std::vector<QString> kInitial = {
    u"●ソフトのインストール"_s,
    u"\u3000Setup.exeをクリックします\u3002"_s,
    u"\u3000セットアップウィザードに従ってください\u3002"_s,
    u"●ソフトのアン・インストール"_s,
    u"\u3000コントロールパネルの"_s,
    u"  [アプリケーションの削除]で行ってください\u3002"_s,
    u"●ソフトの起動"_s,
    u"\u3000アイコンをクリックするとソフトが起動します\u3002"_s,
    u"\u3000\"ショートカット\"を作成すると便利でしょう\u3002"_s,
    u"●始めは"_s,
    u"\u3000[読込]から開始します\u3002"_s,
    u"\u3000[読込]をクリックすると他ボタンが有効になります\u3002"_s,
    u"●流れは・・・"_s,
    u"\u3000[読込][登録][保存]と覚えましょう\u3002"_s,
    u"\u3000[読込]に続けて入力欄に記述していきましょう\u3002"_s,
    u"●用途・・・"_s,
    u"\u3000自由、気ままに使用して下さい\u3002"_s,
    u"\u3000自分自身の\"ID\"や\"パスワード\"等の管理整理\u3002"_s,
    u"\u3000友達リスト\u3002"_s,
    u"\u3000取引先などのデータベース等に\u3002"_s,
};

const std::vector<QString> kUsage1 = {
    u"●ソフトのインストール"_s,
    u"Setup.exeをクリックします\uFF61"_s,
    u"セットアップウィザードに従ってください\uFF61"_s,
    u"●ソフトのアン・インストール"_s,
    u"コントロールパネルの"_s,
    u"[アプリケーションの削除] で行ってください\uFF61"_s,
    u"●ソフトの起動"_s,
    u"アイコンをクリックするとソフトが起動します\uFF61"_s,
    u"ショートカットを作成すると便利でしょう\u3002"_s,
    u"●始めは"_s,
    u"[読込] から開始します\uFF61"_s,
    u"[読込] をクリックすると他ボタンが有効になります\uFF61"_s,
    u"●流れは・・・"_s,
    u"[読込][登録][保存]と覚えましょう\u3002"_s,
    u"[読込] に続けて入力欄に記述していきましょう\uFF61"_s,
    u"●用途・・・"_s,
    u"友達リスト\uFF61"_s,
    u"取引先などのデータベース等に\uFF61"_s,
    u"情報管理\u3002"_s,
    u"自由気ままにお使い下さい\u3002"_s,
};

const std::vector<QString> kUsage2 = {
    u"●[読込]ボタン"_s,
    u"既存のデータファイルを読込みます\u3002"_s,
    u"新規の場合は何も表示されません\u3002"_s,
    u"●[登録]ボタン"_s,
    u"登録欄の表示を反映します\u3002"_s,
    u"空欄の場合でも保存されます\u3002"_s,
    u"●[消去]ボタン"_s,
    u"登録データをすべて消去します\u3002"_s,
    u"間違いの無いように\u3002"_s,
    u"●[クリアー]ボタン"_s,
    u"登録欄をすべてクリアーします\u3002"_s,
    u"NotDataでも反映、保存されます\u3002"_s,
    u"●「変換」ボタン"_s,
    u"データリストをクリックして選択して下さい\u3002"_s,
    u"選択後、「変換」ボタンを押すと"_s,
    u"テキスト形式でボックスに反映します\u3002"_s,
    u"ボックス内でコピー\uFF06ペースト等が可能です\u3002"_s,
};

// The addresses are settings; the prefixes and the rest are fixed text.
const std::vector<QString> kMaker = {
    u"●Homepage : "_s + orinote::maker::kHomepage.toString(),
    u" : "_s + orinote::maker::kAuthorPage.toString(),
    u"●E-mail : "_s + orinote::maker::kEmail.toString(),
    u"●すべてがFree\uFF01\uFF01\uFF01"_s,
    u"●すべてが低機能\uFF01\uFF01\uFF01"_s,
};

// One row of the parameterised suite. lineCount is checked against both the produced page and the
// expected vector, so a vector edited without its count fails instead of comparing only a prefix.
struct PageCase {
    const char *name;
    HelpPage page;
    int lineCount;
    const std::vector<QString> *lines;
};

// The counts must match the vectors above: 20, 20, 17 and 5 entries.
const PageCase kPages[] = {
    {"initial", HelpPage::Initial, 20, &kInitial},
    {"usage1", HelpPage::Usage1, 20, &kUsage1},
    {"usage2", HelpPage::Usage2, 17, &kUsage2},
    {"maker", HelpPage::Maker, 5, &kMaker},
};

// gtest picks up this overload to print a failing parameter by its name rather than as raw struct
// bytes.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class HelpPageTest : public testing::TestWithParam<PageCase> {};

TEST_P(HelpPageTest, TextIsItsLinesEachEndedByCrLf)
{
    const PageCase &c = GetParam();
    const QString text = HelpPageText(c.page);
    // A trailing CR LF means the last line is terminated too, so splitting always leaves one empty
    // part after it.
    ASSERT_TRUE(text.endsWith(u"\r\n"_s));

    // For the 5-line maker page, split gives 6 parts with the last one empty; dropping it leaves
    // exactly the 5 lines.
    QStringList lines = text.split(u"\r\n"_s);
    lines.removeLast();  // after the final CR LF
    ASSERT_EQ(lines.size(), c.lineCount);
    // This guards the at(i) calls below against a vector shorter than lineCount.
    ASSERT_EQ(c.lines->size(), static_cast<std::size_t>(c.lineCount));
    for (int i = 0; i < c.lineCount; ++i) {
        const QString &line = lines[i];
        EXPECT_EQ(line, c.lines->at(i)) << c.name << " line " << i + 1;
        EXPECT_FALSE(line.isEmpty()) << c.name << " line " << i + 1;
        // A stray CR or LF inside a line shows a doubled or mixed break. For example, "a\r\r\n"
        // splits into a line "a\r".
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << c.name << " line " << i + 1;
    }
    // The list form must equal the split text exactly, so the two accessors cannot drift apart.
    EXPECT_EQ(HelpPageLines(c.page), QStringList(lines.begin(), lines.end()));
}

// The name generator gives each instance a readable suffix such as /usage1 instead of an index.
INSTANTIATE_TEST_SUITE_P(Pages, HelpPageTest, testing::ValuesIn(kPages),
                         [](const auto &info) { return std::string(info.param.name); });

// Single characters that are easy to get wrong, checked by code point.
struct Landmark {
    HelpPage page;
    int line;      // 1-based
    int position;  // 0-based; -1 is the last character
    char16_t expected;
};

const Landmark kLandmarks[] = {
    // Usage page 1 keeps its two full stops line by line.
    {HelpPage::Usage1, 2, -1, 0xFF61}, {HelpPage::Usage1, 3, -1, 0xFF61},
    {HelpPage::Usage1, 6, -1, 0xFF61}, {HelpPage::Usage1, 8, -1, 0xFF61},
    {HelpPage::Usage1, 9, -1, 0x3002}, {HelpPage::Usage1, 11, -1, 0xFF61},
    {HelpPage::Usage1, 12, -1, 0xFF61}, {HelpPage::Usage1, 14, -1, 0x3002},
    {HelpPage::Usage1, 15, -1, 0xFF61}, {HelpPage::Usage1, 17, -1, 0xFF61},
    {HelpPage::Usage1, 18, -1, 0xFF61}, {HelpPage::Usage1, 19, -1, 0x3002},
    {HelpPage::Usage1, 20, -1, 0x3002},
    // ASCII bracket, then an ASCII space after it.
    {HelpPage::Usage1, 6, 0, u'['}, {HelpPage::Usage1, 6, 12, u']'}, {HelpPage::Usage1, 6, 13, u' '},
    // Initial text: ideographic and ASCII indents, ASCII quotes, one full stop form.
    {HelpPage::Initial, 1, 0, 0x25CF}, {HelpPage::Initial, 2, 0, 0x3000},
    {HelpPage::Initial, 2, -1, 0x3002}, {HelpPage::Initial, 6, 0, u' '},
    {HelpPage::Initial, 6, 1, u' '}, {HelpPage::Initial, 6, 2, u'['},
    {HelpPage::Initial, 9, 1, u'"'}, {HelpPage::Initial, 9, 9, u'"'},
    {HelpPage::Initial, 18, 6, u'"'}, {HelpPage::Initial, 20, -1, 0x3002},
    // Fullwidth ampersand and exclamation marks.
    {HelpPage::Usage2, 17, 9, 0xFF06}, {HelpPage::Maker, 4, -1, 0xFF01},
    {HelpPage::Maker, 5, -1, 0xFF01},
};

// Used only in failure messages. "?" covers a value outside the four enumerators, which the switch
// does not handle.
const char *PageName(HelpPage page)
{
    switch (page) {
    case HelpPage::Initial: return "initial";
    case HelpPage::Usage1: return "usage1";
    case HelpPage::Usage2: return "usage2";
    case HelpPage::Maker: return "maker";
    }
    return "?";
}

TEST(HelpPageLandmarks, TrickyCharactersByCodePoint)
{
    for (const Landmark &m : kLandmarks) {
        const QStringList lines = HelpPageLines(m.page);
        // Checking first keeps a mistyped line number from indexing past the list. The number is
        // 1-based, hence the m.line - 1 below.
        ASSERT_LE(m.line, lines.size());
        const QString &line = lines[m.line - 1];
        // -1 resolves to the last index; on a 12-character line that is index 11.
        const int at = m.position < 0 ? line.size() - 1 : m.position;
        ASSERT_LT(at, line.size()) << PageName(m.page) << " line " << m.line;
        // A single UTF-16 unit is compared, which is enough because every expected value is a
        // char16_t.
        EXPECT_EQ(line[at].unicode(), m.expected)
            << PageName(m.page) << " line " << m.line << " position " << at;
    }
}

TEST(HelpPageLandmarks, InitialTextIsNotUsagePageOne)
{
    // Both pages open with the same heading, so this catches one page being served for the other.
    EXPECT_NE(HelpPageText(HelpPage::Initial), HelpPageText(HelpPage::Usage1));
}

TEST(MakerAddresses, AreNeutralPlaceholdersUnderReservedDomains)
{
    // The lambda accepts the domain itself or any subdomain. The leading dot in the suffix test
    // keeps a host such as "notexample.com" from matching.
    const auto reserved = [](const QString &host) {
        for (const char *domain : {"example.com", "example.org", "example.net"}) {
            const QString d = QString::fromLatin1(domain);
            if (host == d || host.endsWith(u'.' + d))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(reserved(QUrl(orinote::maker::kHomepage.toString()).host()));
    EXPECT_TRUE(reserved(QUrl(orinote::maker::kAuthorPage.toString()).host()));
    const QString email = orinote::maker::kEmail.toString();
    ASSERT_TRUE(email.contains(u'@'));
    // section(u'@', 1) takes everything after the first @ as the mail host.
    EXPECT_TRUE(reserved(email.section(u'@', 1)));
}

}  // namespace
