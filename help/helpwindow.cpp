#include "helpwindow.h"

#include "controls.h"
#include "pictures.h"
#include "twips.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace orinote {
namespace {

// Release information: the first three lines are fixed, the last two ours.
constexpr QStringView kReleaseLines[] = {
    u"配布開始日:2001.07/07",
    u"配布形態：フリーソフト",
    u"動作環境：Windows98で確認済み",
    u"バージョン：3.01",
    u"制作：TorlenSoft",
};

// Usage notice: a heading, an empty line and the terms of use.
constexpr QStringView kNoticeLines[] = {
    u"■ご利用にあたって",
    u"",
    u"本ソフトはフリーソフトです。",
    u"どなたでも自由にお使いいただけます。",
    u"本ソフトの使用により生じた損害について",
    u"作者は一切の責任を負いません。",
};

template <std::size_t N>
QString Caption(const QStringView (&lines)[N])
{
    QStringList list;
    for (const QStringView line : lines)
        list.append(line.toString());
    return list.join(u'\n');
}

QPlainTextEdit *MakePageBox(QWidget *parent, const QRect &geometry)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("Text1"));
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Japanese lines have no spaces to break at.
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on rather than typing a tab character.
    box->setTabChangesFocus(true);
    box->setPlainText(HelpPageText(HelpPage::Initial));
    box->setAccessibleName(QStringLiteral("ヘルプの内容"));
    box->setGeometry(geometry);
    return box;
}

// Screen readers read a window's controls in the order of its children,
// which is the order they were made in (the tab order, labels included):
// "ダウンロードありがとうございます。" would come before the line above it.
// Restacking them top to bottom, left to right, changes neither the look
// (no two overlap) nor the focus chain.
void ReadInScreenOrder(QWidget *window)
{
    QList<QWidget *> controls = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget *a, const QWidget *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget *const control : controls)
        control->raise();
}

}  // namespace

HelpWindow::HelpWindow(QWidget *owner)
    : PlainDialog(owner),
      picture_(KeyboardPicture()),
      command1_(MakePlainButton(this, QStringLiteral("Command1"), QStringLiteral("閉じる"),
                           TwipsRect(6120, 120, 1095, 375))),
      label1_(MakeLabel(this, QStringLiteral("Label1"),
                        QStringLiteral("ダウンロードありがとうございます。"),
                        TwipsRect(3600, 960, 2625, 180).topLeft())),
      label2_(MakeLabel(this, QStringLiteral("Label2"),
                        QStringLiteral("TorlenSoftのOrinote Ver3.01を"),
                        TwipsRect(3600, 720, 2535, 180).topLeft())),
      label3_(MakeLabel(this, QStringLiteral("Label3"), Caption(kReleaseLines),
                        TwipsRect(3600, 1320, 2535, 900).topLeft())),
      text1_(MakePageBox(this, TwipsRect(840, 4560, 5415, 2295))),
      command2_(MakePlainButton(this, QStringLiteral("Command2"), QStringLiteral("使い方（１"),
                           TwipsRect(840, 4080, 1815, 375))),
      command3_(MakePlainButton(this, QStringLiteral("Command3"), QStringLiteral("使い方（２"),
                           TwipsRect(2640, 4080, 1815, 375))),
      command4_(MakePlainButton(this, QStringLiteral("Command4"), QStringLiteral("Torlen情報"),
                           TwipsRect(4440, 4080, 1815, 375))),
      label4_(MakeLabel(this, QStringLiteral("Label4"), Caption(kNoticeLines),
                        TwipsRect(3600, 2640, 3495, 1080).topLeft()))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ヘルプ"));
    setWindowIcon(HelpWindowIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(487, 481);
    SetBackground(this, Qt::white);

    connect(command1_, &QPushButton::clicked, this, &QDialog::close);
    connect(command2_, &QPushButton::clicked, this, [this] { showPage(HelpPage::Usage1); });
    connect(command3_, &QPushButton::clicked, this, [this] { showPage(HelpPage::Usage2); });
    connect(command4_, &QPushButton::clicked, this, [this] { showPage(HelpPage::Maker); });
    command1_->setFocus();
    ReadInScreenOrder(this);
}

void HelpWindow::showPage(HelpPage page)
{
    text1_->setPlainText(HelpPageText(page));
}

void HelpWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter(this).drawPixmap(0, 0, picture_.forRatio(devicePixelRatioF()));
}

}  // namespace orinote
