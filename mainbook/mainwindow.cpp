/*
 * Builds the main window of a seven-column book: a bar of eight tool buttons along the top, and
 * for each column an entry field with its label and a list with its heading, plus a picture and a
 * conversion box. The bar buttons hand file work to a BookJob, which is given a list of the
 * window's buttons when it is made. Save, register, erase and clear stay disabled until the first
 * load finishes. Register reads the seven fields in column order into one row of the book. Convert
 * joins each list's selected text into the conversion box. Help and Second open through the
 * Navigation callbacks, and refusals and failures are reported through the replaceable Messages
 * set.
 */
#include "mainwindow.h"

#include "bookmessages.h"
#include "booktables.h"
#include "controls.h"
#include "picturelabel.h"
#include "twips.h"
#include "windowframe.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

namespace orinote {
namespace {

// Client size in pixels, applied by resize before KeepFrameAsLaidOut.
constexpr int ClientWidth = 753;
constexpr int ClientHeight = 494;
const QColor WindowColor(192, 192, 255);
// Background of the Second button only.
const QColor SecondColor(255, 255, 0);
// Text that runLoadStep writes into every entry field.
const QString Placeholder = QStringLiteral("NotData");

// One bar button: name is its Latin-1 object name, and left and width are in twips; MakeBar always
// puts the top at 0 and the height at 855.
struct BarLayout {
    const char *name;
    QString caption;
    int left;
    int width;
    QString toolTip;
    BarPicture picture;
};

// Left to right along the top edge; all are 855 twips high at the top.
const BarLayout &Bar(int index)
{
    // Array order is the index MakeBar receives, not the number in the object name: index 0 is
    // Command2. Lefts step by 720 for the three 735-wide buttons and by 840 for the 855-wide ones.
    static const BarLayout bar[] = {
        {"Command2", QStringLiteral("読込"), 0, 735, QStringLiteral("データを読み込みます"), BarPicture::Load},
        {"Command3", QStringLiteral("登録"), 720, 735, QStringLiteral("データを登録します"), BarPicture::Register},
        {"Command1", QStringLiteral("保存"), 1440, 735, QStringLiteral("データを保存します"), BarPicture::Save},
        {"Command5", QStringLiteral("消去"), 2160, 855, QStringLiteral("データをすべて消去します"), BarPicture::Erase},
        {"Command8", QStringLiteral("クリアー"), 3000, 855, QStringLiteral("登録欄のクリアーをします"), BarPicture::Clear},
        {"Command6", QStringLiteral("ヘルプ"), 3840, 855, QStringLiteral("使い方、このソフトについて説明します"), BarPicture::Help},
        {"Command4", QStringLiteral("終了"), 4680, 855, QStringLiteral("Orinoteを終了します"), BarPicture::Exit},
        {"Command10", QStringLiteral("Second"), 5520, 855, QStringLiteral("SecondStageに行きます。"), BarPicture::Second},
    };
    // There is no bounds check, so index must be 0 to 7.
    return bar[index];
}

QToolButton *MakeBar(QWidget *parent, int index)
{
    const BarLayout &b = Bar(index);
    QToolButton *button = MakeBarButton(parent, QString::fromLatin1(b.name), b.caption, b.picture,
                                        TwipsRect(b.left, 0, b.width, 855));
    button->setToolTip(b.toolTip);
    return button;
}

// One column of the book as the window shows it: its entry field with the
// field's label, and its list with the heading above it.
struct ColumnLayout {
    QString caption;
    const char *fieldLabel;
    // Top in twips shared by the field label (left 7200) and its field (left 8040); it steps by
    // 240 from 120, so column 6 is at 1560.
    int fieldTop;
    const char *heading;
    // Left of the heading, whose top is 240 twips above the list's top.
    int headingLeft;
    QRect list;  // twips
};

const ColumnLayout &Column(int k)
{
    // Index k matches book_.model(k) and the index into fields_ and lists_, so it also fixes each
    // value's place in a registered row.
    static const ColumnLayout columns[MainWindow::Columns] = {
        {QStringLiteral("名前"), "Label1(0)", 120, "Label1(1)", 0, {0, 1200, 1575, 1830}},
        {QStringLiteral("E-mail"), "Label2(0)", 360, "Label2(1)", 1560, {1560, 1200, 2775, 1830}},
        {QStringLiteral("E-mail(2"), "Label3(0)", 600, "Label3(1)", 5040, {4320, 1200, 2775, 1830}},
        {QStringLiteral("URL"), "Label4(0)", 840, "Label4(1)", 0, {0, 3360, 4575, 1830}},
        {QStringLiteral("その他"), "Label5(0)", 1080, "Label5(3)", 4560, {4560, 3360, 2535, 1830}},
        {QStringLiteral("その他"), "Label5(1)", 1320, "Label5(5)", 0, {0, 5520, 2535, 1830}},
        {QStringLiteral("その他"), "Label5(2)", 1560, "Label5(4)", 2520, {2520, 5520, 4575, 1830}},
    };
    // k must be 0 to Columns - 1.
    return columns[k];
}

QPoint TwipsPoint(int left, int top)
{
    // Converts a zero-sized rectangle and keeps only its corner, so the point is scaled exactly as
    // a rectangle's position would be.
    return TwipsRect(left, top, 0, 0).topLeft();
}

template <typename Make>
auto PerColumn(Make make)
{
    // The element type is whatever make returns; {} value-initialises the elements, so pointers
    // start null until they are filled.
    std::array<decltype(make(0)), MainWindow::Columns> made{};
    // make runs for k = 0 to 6 in order, so each group's widgets are created column by column.
    for (int k = 0; k < MainWindow::Columns; ++k)
        made[static_cast<size_t>(k)] = make(k);
    return made;
}

// Three columns share the caption その他; the description tells them apart.
void Describe(QWidget *widget, int column)
{
    widget->setAccessibleName(Column(column).caption);
    // Column numbers are 1-based on screen: column 4 reads as 5列目.
    widget->setAccessibleDescription(QStringLiteral("%1列目").arg(column + 1));
}

QLabel *MakePicture(QWidget *parent)
{
    auto *image = new PictureLabel(parent, KeyboardPicture());
    image->setObjectName(QStringLiteral("Image1"));
    image->setAccessibleName(QStringLiteral("キーボードの絵"));
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setGeometry(TwipsRect(7800, 1800, 3435, 3570));
    return image;
}

QPlainTextEdit *MakeConversionBox(QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("Text8"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Normal);
    box->setFont(font);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other box of the window.
    box->setTabChangesFocus(true);
    // Only position and size are set here; the box starts empty and is filled by convert.
    box->setGeometry(TwipsRect(7200, 5520, 4095, 1815));
    return box;
}

}  // namespace

// Members are initialised in the order the header declares them, so book_ exists before lists_
// asks for book_.model(k), and job_ comes last, after every button it is given.
MainWindow::MainWindow(Navigation navigation, const QDir &directory, QWidget *parent)
    : QWidget(parent),
      book_(MainBookColumns(), directory),
      navigation_(std::move(navigation)),
      command2_(MakeBar(this, 0)),
      command3_(MakeBar(this, 1)),
      command1_(MakeBar(this, 2)),
      command5_(MakeBar(this, 3)),
      command8_(MakeBar(this, 4)),
      command6_(MakeBar(this, 5)),
      command4_(MakeBar(this, 6)),
      command10_(MakeBar(this, 7)),
      fieldLabels_(PerColumn([this](int k) {
          const ColumnLayout &c = Column(k);
          return MakeLabel(this, QString::fromLatin1(c.fieldLabel), c.caption,
                           TwipsPoint(7200, c.fieldTop));
      })),
      fields_(PerColumn([this](int k) {
          // Field k is named Text(k+1), 3255 by 270 twips at left 8040, level with its label.
          QLineEdit *field = MakeEntryField(this, QStringLiteral("Text%1").arg(k + 1),
                                            QStringLiteral("Text%1").arg(k + 1),
                                            TwipsRect(8040, Column(k).fieldTop, 3255, 270));
          Describe(field, k);
          return field;
      })),
      headings_(PerColumn([this](int k) {
          const ColumnLayout &c = Column(k);
          // With column 0's list at top 1200, its heading sits at 960.
          return MakeLabel(this, QString::fromLatin1(c.heading), c.caption,
                           TwipsPoint(c.headingLeft, c.list.y() - 240));
      })),
      lists_(PerColumn([this](int k) {
          const QRect &r = Column(k).list;
          // The list is bound to the book's model for column k, so it shows whatever the book
          // holds in that column.
          QListView *list = MakeColumnView(this, QStringLiteral("List%1").arg(k + 1), book_.model(k),
                                           TwipsRect(r.x(), r.y(), r.width(), r.height()));
          Describe(list, k);
          return list;
      })),
      image1_(MakePicture(this)),
      label6_(MakeLabel(this, QStringLiteral("Label6"), QStringLiteral("テキストに変換"),
                        TwipsPoint(7200, 5160))),
      command7_(MakePlainButton(this, QStringLiteral("Command7"), QStringLiteral("変換ボタン"),
                                TwipsRect(8640, 5040, 1095, 375))),
      command9_(MakePlainButton(this, QStringLiteral("Command9"), QStringLiteral("クリアー"),
                                TwipsRect(9960, 5040, 1095, 375))),
      text8_(MakeConversionBox(this)),
      job_(std::make_unique<BookJob>(
          this, book_, QList<QWidget *>{command2_, command3_, command1_, command5_, command4_, command10_, command7_}))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orinote Vre3.01"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    SetBackground(this, WindowColor);

    // Only the first four lists (k 0 to 3) get a white base; the other three keep their own
    // palette.
    for (int k = 0; k < 4; ++k) {
        QPalette white = lists_[static_cast<size_t>(k)]->palette();
        white.setColor(QPalette::Base, Qt::white);
        lists_[static_cast<size_t>(k)]->setPalette(white);
    }
    SetBackground(command10_, SecondColor);
    command7_->setToolTip(QStringLiteral("テキストに変換します"));
    // These four need a loaded book; enableBookButtons turns them on when a load finishes.
    for (QToolButton *needsLoad : {command1_, command3_, command5_, command8_})
        needsLoad->setEnabled(false);

    // Each label names its control for screen readers; the two クリアー buttons
    // are told apart by what they clear (Command8 by its tooltip).
    for (size_t k = 0; k < Columns; ++k) {
        fieldLabels_[k]->setBuddy(fields_[k]);
        headings_[k]->setBuddy(lists_[k]);
    }
    label6_->setBuddy(text8_);
    // The box takes the label's text as its name, so both read the same.
    text8_->setAccessibleName(label6_->text());
    command9_->setAccessibleDescription(QStringLiteral("変換したテキストを消します"));

    // Both helpers take the 1-based number used in the object names: list(1) is List1, which is
    // lists_[0].
    auto list = [this](int k) -> QWidget * { return lists_[static_cast<size_t>(k - 1)]; };
    auto text = [this](int k) -> QWidget * { return fields_[static_cast<size_t>(k - 1)]; };
    // The focus chain follows this fixed sequence, not the creation order: fields, bar buttons and
    // lists are interleaved.
    QWidget *const tabOrder[] = {
        text(1), text(2), command1_, command2_, command3_, list(1), command4_, command5_,
        text(3), text(4), text(5), text(6), text(7), command6_, list(2), list(3), list(4),
        list(5), list(6), list(7), text8_, command7_, command8_, command9_, command10_,
    };
    // Starting at 1 links each control to the one before it: 25 controls give 24 links.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Focus starts in Text1.
    fields_[0]->setFocus();

    // The size is set first, so the frame is kept at the laid-out client size.
    resize(ClientWidth, ClientHeight);
    KeepFrameAsLaidOut(this);

    // Command3 is the cancel button: Esc anywhere registers while it is enabled.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("CancelKey"));
    connect(escape, &QShortcut::activated, command3_, &QToolButton::click);
    // F1 is help on every desktop; it presses ヘルプ.
    auto *helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setObjectName(QStringLiteral("HelpKey"));
    connect(helpKey, &QShortcut::activated, command6_, &QToolButton::click);

    connect(command2_, &QToolButton::clicked, this, &MainWindow::load);
    connect(command1_, &QToolButton::clicked, this, &MainWindow::save);
    connect(command5_, &QToolButton::clicked, this, &MainWindow::erase);
    connect(command3_, &QToolButton::clicked, this, &MainWindow::registerRow);
    connect(command8_, &QToolButton::clicked, this, &MainWindow::clearFields);
    connect(command7_, &QPushButton::clicked, this, &MainWindow::convert);
    connect(command9_, &QPushButton::clicked, text8_, &QPlainTextEdit::clear);
    connect(command6_, &QToolButton::clicked, this, [this] {
        // With no callback set, the button does nothing.
        if (navigation_.openHelp)
            navigation_.openHelp(this);
    });
    connect(command10_, &QToolButton::clicked, this, [this] {
        if (navigation_.openSecond)
            navigation_.openSecond(this);
    });
    connect(command4_, &QToolButton::clicked, this, &QWidget::close);
}

// The splash runs first if it is given; then each field gets the placeholder text, which stays
// until the user edits or clears it.
void MainWindow::runLoadStep(const std::function<void()> &splash)
{
    if (splash)
        splash();
    for (QLineEdit *field : fields_)
        field->setText(Placeholder);
}

void MainWindow::setMessages(Messages messages)
{
    // Replaces the whole set of handlers at once.
    messages_ = std::move(messages);
}

void MainWindow::setStepHook(StepHook hook)
{
    // The hook is passed on to the book, where the disk steps run.
    book_.setStepHook(std::move(hook));
}

void MainWindow::load()
{
    // The callback runs when the load finishes: the book buttons are enabled whatever the outcome,
    // and a size refusal is then reported on top of that.
    job_->load([this](const LoadOutcome &outcome) {
        enableBookButtons();
        if (outcome.tooLarge)
            messages_.tooLarge(this, *outcome.tooLarge);
    });
}

void MainWindow::enableBookButtons()
{
    for (QToolButton *button : {command1_, command3_, command5_, command8_})
        button->setEnabled(true);
}

void MainWindow::save()
{
    // The job decides when an error has occurred; the window only forwards the FileError to the
    // saveFailed message.
    job_->save([this](const FileError &error) { messages_.saveFailed(this, error); });
}

void MainWindow::erase()
{
    job_->erase([this](const FileError &error) { messages_.eraseFailed(this, error); });
}

void MainWindow::registerRow()
{
    // One value per field in column order, so value k goes to book column k.
    QStringList row;
    for (const QLineEdit *field : fields_)
        row.append(field->text());
    // On refusal, the book names the column and the character it cannot store; the message shows
    // that column's heading. On success nothing is shown, and the fields keep their text.
    if (const auto refused = book_.appendRow(row))
        messages_.unstorable(this, book_.column(refused->column).heading, refused->character);
}

void MainWindow::clearFields()
{
    // Clears only the entry fields; the lists and the book are left as they are.
    for (QLineEdit *field : fields_)
        field->clear();
}

void MainWindow::convert()
{
    QStringList selected;
    // One entry per list in column order, for ConvertedText to match against the book's column
    // descriptions.
    for (const QListView *list : lists_)
        selected.append(SelectedText(list));
    text8_->setPlainText(ConvertedText(MainBookColumns(), selected));
}

}  // namespace orinote
