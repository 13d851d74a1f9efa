#include "mainwindowfixture.h"

#include "booktables.h"
#include "columnfile.h"
#include "controls.h"
#include "filebytes.h"

#include <QTest>

namespace orinote::test {
namespace {

// Text8 holds the lines of the converted text; its document keeps line ends
// as paragraph breaks.
QString Lines(const QStringList &selected)
{
    return ConvertedText(MainBookColumns(), selected).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class ConversionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Five rows; row 3 of List5 holds the empty value.
        for (int k = 0; k < 7; ++k) {
            QStringList column;
            for (int row = 1; row <= 5; ++row)
                column.append(k == 4 && row == 3 ? QString() : QStringLiteral("c%1r%2").arg(k + 1).arg(row));
            ASSERT_FALSE(WriteColumnFile(path(MainBookColumns()[static_cast<size_t>(k)].fileName), column));
        }
        click(QStringLiteral("Command2"));
    }
    void convert() { click(QStringLiteral("Command7")); }
};

TEST_F(ConversionTest, NothingSelectedGivesTheSevenLabelsAlone)
{
    convert();
    EXPECT_EQ(text8(), "名前:\nE-mail:\nE-mail(2:\nURL:\nその他:\nその他:\nその他:\n");
}

TEST_F(ConversionTest, EachLineTakesItsOwnListsSelection)
{
    select(1, 0);
    convert();
    EXPECT_EQ(text8(), Lines({"c1r1"}));

    select(1, 1);
    select(2, 4);
    convert();
    EXPECT_EQ(text8(), Lines({"c1r2", "c2r5"})) << "values of different rows combine";
    EXPECT_EQ(SelectedText(list(3)), "") << "selecting in one list selects nothing in another";

    select(5, 2);
    select(7, 0);
    convert();
    convert();
    EXPECT_EQ(text8(), Lines({"c1r2", "c2r5", "", "", "", "", "c7r1"}))
        << "an empty entry gives its label alone; converting twice gives the text once";
}

TEST_F(ConversionTest, ConvertAndClearReplaceWhatWasTyped)
{
    auto *text8Box = child<QPlainTextEdit>(QStringLiteral("Text8"));
    text8Box->setFocus();
    QTest::keyClicks(text8Box, QStringLiteral("typed"));
    select(4, 3);
    convert();
    EXPECT_EQ(text8(), Lines({"", "", "", "c4r4"}));

    QTest::keyClicks(text8Box, QStringLiteral("more"));
    click(QStringLiteral("Command9"));
    EXPECT_EQ(text8(), "");
    EXPECT_EQ(SelectedText(list(4)), "c4r4") << "clearing Text8 changes nothing else";
}


// A value too long to show whole: the list cuts it short, Convert takes all
// of it as a person reads it, a byte the code page cannot read included.
TEST_F(MainWindowTest, ConvertTakesTheWholeValueTheListCutsShort)
{
    const QByteArray tail = QByteArray("\xff") + "end";
    WriteBytes(path(QStringLiteral("net.data")), "\"" + QByteArray(9000, 'a') + tail + "\"\r\n");
    click(QStringLiteral("Command2"));
    ASSERT_EQ(values(1), QStringList{QString(ColumnModel::ShownUnits, u'a') + QStringLiteral("…")});

    select(1, 0);
    click(QStringLiteral("Command7"));
    EXPECT_EQ(text8(), Lines({QString(9000, u'a') + QStringLiteral("〓end")}));
}

}  // namespace
}  // namespace orinote::test
