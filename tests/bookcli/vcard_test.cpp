/*
 * Tests the vCard writer's text escaping, its folding of long lines to 75 octets without splitting
 * UTF-8 sequences, the card built from a seven-field row, and UIDs from CardIds. The card test
 * parses output with Lines and ValuesOf, which unfold continuation lines and split each content
 * line at its first colon. The UID test checks that ids repeat across exports, stay unique within
 * one, and do not depend on neighbouring rows.
 */
#include "vcardwriter.h"

#include <QSet>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>

#include <optional>

namespace orinote::bookcli {
namespace {

TEST(VCardText, EscapesBackslashCommaSemicolonAndLineBreaks)
{
    // CR LF, a lone CR and a lone LF each become a single \n escape; non-ASCII text passes through
    // unchanged.
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},   {"a\\b", "a\\\\b"},  {"a,b", "a\\,b"},       {"a;b", "a\\;b"},
        {"a\nb", "a\\nb"},    {"a\r\nb", "a\\nb"}, {"a\rb", "a\\nb"},      {"\n\n", "\\n\\n"},
        {QStringLiteral("表ソ能"), QStringLiteral("表ソ能")},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(EscapeVCardText(value), expected) << value.toStdString();
}

// Long lines in one-, two-, three- and four-byte characters, shifted so that
// the 75-octet limit falls on every byte of a sequence.
TEST(VCardFold, KeepsLinesWithin75OctetsWithoutSplittingACharacter)
{
    // In UTF-8 these take one, two, three and four bytes.
    const QString pieces[] = {QStringLiteral("x"), QStringLiteral("é"), QStringLiteral("表"), QStringLiteral("😀")};
    for (const QString &piece : pieces) {
        for (int shift = 0; shift < 4; ++shift) {
            // "NOTE:" plus 0 to 3 'a's shifts where octet 75 falls within a sequence; 90 copies,
            // up to 360 octets, force several folds.
            const QByteArray line = "NOTE:" + QByteArray(shift, 'a') + piece.repeated(90).toUtf8();
            const QByteArray folded = FoldVCardLine(line);
            SCOPED_TRACE(piece.toStdString() + " shifted by " + std::to_string(shift));
            ASSERT_TRUE(folded.endsWith("\r\n"));
            // Drops the final CR LF; after splitting on LF, every piece but the last still ends in
            // CR.
            const QList<QByteArray> physical = folded.chopped(2).split('\n');
            ASSERT_GT(physical.size(), 1);
            QByteArray unfolded;
            for (qsizetype i = 0; i < physical.size(); ++i) {
                QByteArray part = physical[i];
                if (i + 1 < physical.size()) {
                    ASSERT_TRUE(part.endsWith('\r'));
                    part.chop(1);
                }
                // The limit counts a continuation line's leading space but not its CR LF.
                EXPECT_LE(part.size(), 75);
                EXPECT_TRUE(QByteArrayView(part).isValidUtf8()) << "line " << i;
                if (i > 0) {
                    ASSERT_TRUE(part.startsWith(' '));
                    // Each fold adds exactly one space, so removing one space per continuation and
                    // joining must give back the input.
                    part.remove(0, 1);
                }
                unfolded += part;
            }
            EXPECT_EQ(unfolded, line);
        }
    }
    // The boundary: 75 octets fit on one line, while 76 move the last octet to a continuation "
    // x".
    EXPECT_EQ(FoldVCardLine(QByteArray(75, 'x')), QByteArray(75, 'x') + "\r\n");
    EXPECT_EQ(FoldVCardLine(QByteArray(76, 'x')), QByteArray(75, 'x') + "\r\n x\r\n");
}

// The card's content lines, unfolded, as NAME -> values.
std::multimap<QString, QString> Lines(const QByteArray &card)
{
    // Removing every CR LF followed by a space unfolds the card. Splitting at the first colon
    // keeps parameters in the name, as in "EMAIL;PREF=1", and keeps later colons in the value, as
    // in a URL.
    std::multimap<QString, QString> lines;
    const QString text = QString::fromUtf8(card).replace(QStringLiteral("\r\n "), QString());
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        lines.emplace(line.left(colon), line.mid(colon + 1));
    }
    return lines;
}

// equal_range of a multimap yields equal keys in insertion order, so values come back in the
// card's order.
QStringList ValuesOf(const std::multimap<QString, QString> &lines, const QString &name)
{
    QStringList values;
    const auto [from, to] = lines.equal_range(name);
    for (auto it = from; it != to; ++it)
        values << it->second;
    return values;
}

TEST(VCardCard, HoldsTheRowsFields)
{
    struct Case {
        QStringList row;  // name, e-mail, e-mail 2, URL, three free fields
        QString fn;
        // nullopt means the card must have no N line at all.
        std::optional<QString> n;
        QStringList emails;  // as NAME;PARAMS:value
        QStringList urls;
        QStringList notes;
    };
    const QString none = QStringLiteral("(名前なし)");
    // The table expects N only for two-part names in Japanese script split by one ASCII or
    // ideographic space. FN is the first non-empty field, or the placeholder when there is none.
    // The first non-empty e-mail gets PREF=1, and non-empty free fields join into one NOTE with
    // escaped line breaks.
    const Case cases[] = {
        {{QStringLiteral("山田 太郎"), "t@x.jp", "t2@x.jp", "https://x.jp/", "o1", "", "o3"},
         QStringLiteral("山田 太郎"), QStringLiteral("山田;太郎;;;"), {"EMAIL;PREF=1:t@x.jp", "EMAIL:t2@x.jp"},
         {"https://x.jp/"}, {"o1\\no3"}},
        {{QStringLiteral("山田　花子"), "", "h@x.jp", "", "", "", ""},
         QStringLiteral("山田　花子"), QStringLiteral("山田;花子;;;"), {"EMAIL;PREF=1:h@x.jp"}, {}, {}},
        {{QStringLiteral("ジョン・スミス ｼﾞｮﾝ々ー")}, QStringLiteral("ジョン・スミス ｼﾞｮﾝ々ー"),
         QStringLiteral("ジョン・スミス;ｼﾞｮﾝ々ー;;;"), {}, {}, {}},
        {{QStringLiteral("𠮷田 太郎")}, QStringLiteral("𠮷田 太郎"), QStringLiteral("𠮷田;太郎;;;"), {}, {}, {}},
        // No order every reader agrees on: left to FN.
        {{"John Smith"}, "John Smith", std::nullopt, {}, {}, {}},
        {{"Doe, John"}, "Doe\\, John", std::nullopt, {}, {}, {}},
        {{QStringLiteral("山田 Taro")}, QStringLiteral("山田 Taro"), std::nullopt, {}, {}, {}},
        {{QStringLiteral("山田 太郎 様")}, QStringLiteral("山田 太郎 様"), std::nullopt, {}, {}, {}},
        {{QStringLiteral(" 太郎")}, QStringLiteral(" 太郎"), std::nullopt, {}, {}, {}},
        {{QStringLiteral("太郎 ")}, QStringLiteral("太郎 "), std::nullopt, {}, {}, {}},
        {{QStringLiteral("太郎")}, QStringLiteral("太郎"), std::nullopt, {}, {}, {}},
        // FN from the first field that has something.
        {{"", "", "second@x.jp", "", "", "", "z"}, "second@x.jp", std::nullopt, {"EMAIL;PREF=1:second@x.jp"}, {},
         {"z"}},
        {{"", "first@x.jp", "second@x.jp", "", "", "", ""}, "first@x.jp", std::nullopt,
         {"EMAIL;PREF=1:first@x.jp", "EMAIL:second@x.jp"}, {}, {}},
        {{"", "", "", "http://u.jp/a,b", "n", "", ""}, "http://u.jp/a\\,b", std::nullopt, {}, {"http://u.jp/a\\,b"},
         {"n"}},
        {{"", "", "", "", "", "two\nlines", "3"}, "two\\nlines", std::nullopt, {}, {}, {"two\\nlines\\n3"}},
        {{"", "", "", "", "", "", ""}, none, std::nullopt, {}, {}, {}},
        {{}, none, std::nullopt, {}, {}, {}},
        {{"Doe, Jane; Dr"}, "Doe\\, Jane\\; Dr", std::nullopt, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.join(u'|').toStdString());
        const QByteArray card = VCardOf(c.row, QStringLiteral("the-uid"));
        // The header order is fixed, and the UID is the one passed in.
        ASSERT_TRUE(card.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:the-uid\r\n"));
        ASSERT_TRUE(card.endsWith("END:VCARD\r\n"));
        const auto lines = Lines(card);
        EXPECT_EQ(ValuesOf(lines, "FN"), QStringList{c.fn});
        EXPECT_EQ(ValuesOf(lines, "N"), c.n ? QStringList{*c.n} : QStringList{});
        QStringList emails;  // in the card's order
        // Raw lines are used so the test checks the parameters and the order of the EMAIL lines as
        // written.
        for (const QString &line : QString::fromUtf8(card).split(QStringLiteral("\r\n"))) {
            if (line.startsWith(u"EMAIL"))
                emails << line;
        }
        EXPECT_EQ(emails, c.emails);
        EXPECT_EQ(ValuesOf(lines, "URL"), c.urls);
        EXPECT_EQ(ValuesOf(lines, "NOTE"), c.notes);
    }
}

// A UID follows its row's values: the same in every export, untouched by
// rows added or removed around it, and never shared, not even by equal rows.
TEST(VCardIds, FollowTheRowNotItsNeighbours)
{
    const QStringList a{QStringLiteral("山田 太郎"), "t@x.jp"};
    const QStringList b{QStringLiteral("佐藤 花子")};
    const QStringList c{"", "", "", "", "", "", ""};
    // Each call uses a fresh CardIds, so the ids of separate calls can be compared.
    const auto idsOf = [](const std::vector<QStringList> &rows) {
        CardIds ids;
        QStringList out;
        for (const QStringList &row : rows)
            out << ids.next(row);
        return out;
    };
    const QStringList first = idsOf({a, b, a, c, a});
    EXPECT_EQ(idsOf({a, b, a, c, a}), first);
    // The three equal rows `a` still get three distinct ids.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), first.size());
    for (const QString &id : first) {
        const QUuid uuid(id);
        // Sha1 is the name-based UUID version, so an id is derived rather than random; it is
        // written without braces.
        EXPECT_EQ(uuid.version(), QUuid::Sha1) << id.toStdString();
        EXPECT_EQ(uuid.toString(QUuid::WithoutBraces), id);
    }

    // Each row keeps its own id wherever it stands. The three `a` rows take first[0], first[2] and
    // first[4] in their order of appearance.
    const QStringList moved = idsOf({c, b, a, a, a});
    EXPECT_EQ(moved[0], first[3]);
    EXPECT_EQ(moved[1], first[1]);
    EXPECT_EQ((QStringList{moved[2], moved[3], moved[4]}), (QStringList{first[0], first[2], first[4]}));

    // A value's end is not moved into the next one.
    EXPECT_NE(idsOf({{"ab", "c"}}), idsOf({{"a", "bc"}}));
}

}  // namespace
}  // namespace orinote::bookcli
