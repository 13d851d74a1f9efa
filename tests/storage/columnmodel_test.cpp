#include "columnmodel.h"
#include "cp932.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orinote {
namespace {

TEST(ColumnModel, AppendsAndShowsValuesInOrder)
{
    ColumnModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.append(u"a");
    model.append(u"");
    model.append(u"名前");
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(model.index(2).data().toString(), QStringLiteral("名前"));
    EXPECT_EQ(model.index(1).data().toString(), QString());
    EXPECT_FALSE(model.index(3).data().isValid());
    EXPECT_FALSE(model.flags(model.index(0)).testFlag(Qt::ItemIsEditable));
}

TEST(ColumnModel, EditsKeepEveryOtherValue)
{
    ColumnModel model;
    model.setStringList({"one", "two", "three"});
    ASSERT_TRUE(model.setData(model.index(1), "zwei"));
    ASSERT_TRUE(model.insertRows(1, 2));
    ASSERT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.stringList(), QStringList({"", "", "zwei", "three"}));
    EXPECT_FALSE(model.removeRows(3, 2));
    EXPECT_FALSE(model.insertRows(5, 1));
}

TEST(ColumnModel, ManyEditsDoNotLoseValues)
{
    // Replaced text is dropped once it outweighs the live text.
    ColumnModel model;
    model.setStringList(QStringList(100, QStringLiteral("x")));
    for (int round = 0; round < 50; ++round) {
        for (int row = 0; row < 100; ++row)
            model.setData(model.index(row), QStringLiteral("value %1/%2").arg(row).arg(round));
    }
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("value 0/49"));
    EXPECT_EQ(model.index(99).data().toString(), QStringLiteral("value 99/49"));
}

TEST(ColumnModel, AssignReplacesEverythingWithOneReset)
{
    ColumnModel model;
    model.append(u"old");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ColumnModel::Builder builder;
    builder.reserve(2, 4);
    builder.append(u"ab");
    builder.append(u"cd");
    model.assign(std::move(builder));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.stringList(), QStringList({"ab", "cd"}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

QString Mark(char32_t offset)
{
    const char32_t c = kLineMarkBase + offset;
    return QString::fromUcs4(&c, 1);
}

// Values of line marks alone are kept once and shared between rows, a value
// too long for its row's length bits is kept aside, and values given a
// piece at a time are one value each: none of this may show, through edits
// and moved rows included.
TEST(ColumnModel, SharedLongAndPiecewiseValuesStayTheirOwn)
{
    const QString loneCr = Mark(1) + Mark(2) + Mark(4);
    const QString loneLf = Mark(1) + Mark(2) + Mark(3);
    const QString huge(qsizetype(1) << 24, u'x');  // just past what the length bits hold
    ColumnModel::Builder builder;
    builder.append(loneCr);
    builder.append(huge);
    builder.append(loneLf);
    builder.append(loneCr);
    builder.appendPiece(u"pie");
    builder.appendPiece(u"ce");
    builder.endValue();
    builder.endValue();  // an empty value
    builder.append(huge + QStringLiteral("y"));
    ColumnModel model;
    model.assign(std::move(builder));
    QStringList expected{loneCr, huge, loneLf, loneCr, "piece", "", huge + QStringLiteral("y")};
    EXPECT_EQ(model.stringList(), expected);

    ASSERT_TRUE(model.setData(model.index(0), "edited"));
    ASSERT_TRUE(model.insertRows(2, 1));
    ASSERT_TRUE(model.setData(model.index(2), huge + QStringLiteral("z")));
    ASSERT_TRUE(model.removeRows(1, 1));
    model.append(loneCr);
    expected = {"edited", huge + QStringLiteral("z"), loneLf, loneCr, "piece", "", huge + QStringLiteral("y"), loneCr};
    EXPECT_EQ(model.stringList(), expected);
}

// A list shows a long value cut short, so that drawing it never walks the
// whole text; editing and saving still get all of it.
TEST(ColumnModel, ShowsLongValuesCutShortAndKeepsThemWhole)
{
    const qsizetype shown = ColumnModel::ShownUnits;
    const QString smile = QStringLiteral("😀");
    const QString endMark = QString(QChar::highSurrogate(kLineMarkBase + 4)) + QChar::lowSurrogate(kLineMarkBase + 4);
    struct Case {
        const char *what;
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("abc"), QStringLiteral("abc")},
        {"just at the limit", QString(shown, u'a'), QString(shown, u'a')},
        {"line marks past the limit are no more text", QString(shown, u'a') + endMark + endMark,
         QString(shown, u'a')},
        {"long", QString(shown * 10, u'b'), QString(shown, u'b') + QStringLiteral("…")},
        {"a character is never split", QString(shown - 1, u'c') + smile.repeated(20),
         QString(shown - 1, u'c') + QStringLiteral("…")},
        {"kept bytes show as 〓",
         (QString(QChar::highSurrogate(kKeptByteBase + 0xFF)) + QChar::lowSurrogate(kKeptByteBase + 0xFF)).repeated(shown),
         QStringLiteral("〓").repeated(shown / 2) + QStringLiteral("…")},
    };
    for (const Case &c : cases) {
        ColumnModel model;
        model.append(c.stored);
        EXPECT_EQ(model.index(0).data().toString(), c.expected) << c.what;
        EXPECT_EQ(model.index(0).data(Qt::EditRole).toString(), c.stored) << c.what;
        EXPECT_EQ(model.at(0), c.stored) << c.what;
    }
}

}  // namespace
}  // namespace orinote
