/*
 * Builds the SecondStage dialog over a twelve-column book: column 0 takes its value from the date
 * picker, column 1 from a clock box refreshed by a timer, and columns 2 to 11 from five
 * title/content pairs of entry boxes. Six bar buttons in two rows drive a BookJob for load, save
 * and erase. Register, save, erase and clear stay disabled until a load finishes. The directory,
 * step hook, clock and messages all come from SecondStageSeams, so they can be swapped out.
 * Convert gathers each list's selected text into the converted box.
 */
#include "secondstagewindow.h"

#include "booktables.h"
#include "controls.h"
#include "datepicker.h"
#include "quietchange.h"
#include "stamps.h"
#include "twips.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace orinote {
namespace {

const QColor kWindowColor(0xFF, 0xC0, 0x80);
const QColor kButtonColor(0xFF, 0xE0, 0xC0);
const QColor kTitleColor(0xC0, 0x40, 0x00);

// Height in twips of the entry boxes, the clock box and the date picker.
constexpr int kEntryHeight = 375;
// Height in twips of each column list.
constexpr int kListHeight = 1110;

const QString kTitleCaption = QStringLiteral("タイトル");
// The caption holds a full-width space; the entry descriptions use the word without it.
const QString kContentCaption = QStringLiteral("内　容");

// What a column is called on screen: the caption above its boxes, or for the
// date and time what they hold.
QString ColumnCaption(int column)
{
    // Columns 0 and 1 are the date and the time. From column 2 on, even columns are titles and odd
    // ones contents, so column 7 gets the content caption.
    if (column == 0)
        return QStringLiteral("日付");
    if (column == 1)
        return QStringLiteral("時刻");
    return column % 2 == 0 ? kTitleCaption : kContentCaption;
}

// Screen readers name a box or list by its column's caption; five columns
// share each caption, so the column number tells them apart, as in the main
// window. A box and the list it fills read alike.
void Describe(QWidget *widget, int column)
{
    // Column 4, for example, reads as タイトル, 5列目.
    widget->setAccessibleName(ColumnCaption(column));
    widget->setAccessibleDescription(QStringLiteral("%1列目").arg(column + 1));
}

// An entry box is found on screen by its row: 「1行目のタイトル」.
void DescribeEntry(QWidget *box, int row, int column)
{
    // The row-2 content box (column 7) reads as the content caption, described as 3行目の内容.
    box->setAccessibleName(ColumnCaption(column));
    const QString what = column % 2 == 0 ? QStringLiteral("タイトル") : QStringLiteral("内容");
    box->setAccessibleDescription(QStringLiteral("%1行目の%2").arg(row + 1).arg(what));
}

// Row r (0 to 4) of entry boxes: title box Text(r+1), content box Text(r+6).
constexpr int EntryTop(int row)
{
    // Rows 0 to 4 sit at 360, 720, 1080, 1440 and 1800 twips.
    return 360 + 360 * row;
}

QToolButton *BarButton(QWidget *parent, const char *name, const QString &caption,
                       BarPicture picture, int left, int top)
{
    // A square 855-twip bar button in the shared button colour.
    QToolButton *const button =
        MakeBarButton(parent, QString::fromLatin1(name), caption, picture, TwipsRect(left, top, 855, 855));
    SetBackground(button, kButtonColor);
    return button;
}

std::array<QLineEdit *, 10> EntryBoxes(QWidget *parent)
{
    // Indexes 0 to 4 hold the title boxes Text1 to Text5, and 5 to 9 the content boxes Text6 to
    // Text10; registerRow and the focus order rely on this split.
    std::array<QLineEdit *, 10> boxes{};
    for (int row = 0; row < 5; ++row) {
        const QString title = QStringLiteral("Text%1").arg(row + 1);
        const QString content = QStringLiteral("Text%1").arg(row + 6);
        boxes[static_cast<size_t>(row)] =
            MakeEntryField(parent, title, title, TwipsRect(120, EntryTop(row), 2415, kEntryHeight));
        boxes[static_cast<size_t>(row + 5)] =
            MakeEntryField(parent, content, content, TwipsRect(2520, EntryTop(row), 4215, kEntryHeight));
        // Row r's title box is book column 2 + 2r and its content box 3 + 2r, matching the layout
        // of registerRow's row.
        DescribeEntry(boxes[static_cast<size_t>(row)], row, 2 + 2 * row);
        DescribeEntry(boxes[static_cast<size_t>(row + 5)], row, 3 + 2 * row);
    }
    return boxes;
}

QDateEdit *MakeDatePicker(QWidget *parent)
{
    auto *picker = new DatePicker(parent);
    picker->setObjectName(QStringLiteral("DTPicker1"));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    // The picker opens on a fixed date, not today's.
    picker->setDate(QDate(2001, 7, 7));
    picker->setGeometry(TwipsRect(120, 2760, 1455, kEntryHeight));
    // The picker reads as column 0, the date.
    Describe(picker, 0);
    return picker;
}

// The date and time columns stand under the picker and the clock box; the five
// title/content pairs fill five rows to their right.
std::array<QListView *, 12> ColumnViews(QWidget *parent, const Book &book)
{
    // Columns 0 and 1 sit under the picker and the clock box, at the same lefts and widths.
    std::array<QRect, 12> places{TwipsRect(120, 3120, 1455, kListHeight),
                                 TwipsRect(1560, 3120, 1455, kListHeight)};
    for (int pair = 0; pair < 5; ++pair) {
        // Pair p's lists start at 3120 + 1080p twips, so pair 4 is at 7440; titles are at left
        // 3000 and contents at 5400.
        const int top = 3120 + 1080 * pair;
        places[static_cast<size_t>(2 + 2 * pair)] = TwipsRect(3000, top, 2415, kListHeight);
        places[static_cast<size_t>(3 + 2 * pair)] = TwipsRect(5400, top, 4215, kListHeight);
    }
    std::array<QListView *, 12> views{};
    for (int k = 0; k < 12; ++k) {
        // List(k+1) is bound to the book's model for column k and placed at places[k].
        views[static_cast<size_t>(k)] = MakeColumnView(parent, QStringLiteral("List%1").arg(k + 1),
                                                       book.model(k), places[static_cast<size_t>(k)]);
        Describe(views[static_cast<size_t>(k)], k);
    }
    return views;
}

QPlainTextEdit *ConvertedBox(QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("Text13"));
    // Lines are not wrapped, so long converted lines scroll sideways.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to Command6, as in every other box.
    box->setTabChangesFocus(true);
    box->setAccessibleName(QStringLiteral("変換したテキスト"));
    box->setGeometry(TwipsRect(120, 4800, 2775, 3735));
    return box;
}

QTimer *ClockTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QStringLiteral("Timer1"));
    // The clock is checked ten times a second, but tick writes to the box only when the shown text
    // changes.
    timer->setInterval(100);
    return timer;
}

}  // namespace

// seams_ is declared, and so initialised, before book_, which reads seams_.directory; everything
// below reads the moved member, not the moved-from parameter.
SecondStageWindow::SecondStageWindow(QWidget *owner, SecondStageSeams seams)
    : PlainDialog(owner),
      seams_(std::move(seams)),
      book_(SecondStageColumns(), seams_.directory),
      loadButton_(BarButton(this, "Command1", QStringLiteral("読込"), BarPicture::Load, 6960, 360)),
      registerButton_(BarButton(this, "Command2", QStringLiteral("登録"), BarPicture::Register, 7800, 360)),
      saveButton_(BarButton(this, "Command3", QStringLiteral("保存"), BarPicture::Save, 8640, 360)),
      eraseButton_(BarButton(this, "Command4", QStringLiteral("消去"), BarPicture::Erase, 6960, 1200)),
      clearButton_(BarButton(this, "Command5", QStringLiteral("クリアー"), BarPicture::Clear, 7800, 1200)),
      exitButton_(BarButton(this, "Command7", QStringLiteral("終了"), BarPicture::Exit, 8640, 1200)),
      entries_(EntryBoxes(this)),
      datePicker_(MakeDatePicker(this)),
      clockBox_(MakeEntryField(this, QStringLiteral("Text22"), QStringLiteral("Text22"),
                               TwipsRect(1560, 2760, 1455, kEntryHeight))),
      columns_(ColumnViews(this, book_)),
      convertButton_(MakePlainButton(this, QStringLiteral("Command6"), QStringLiteral("テキスト変換"),
                                     TwipsRect(120, 4440, 1695, 375))),
      clearConvertedButton_(MakePlainButton(this, QStringLiteral("Command8"), QStringLiteral("クリヤー"),
                                            TwipsRect(1800, 4440, 1095, 375))),
      convertedBox_(ConvertedBox(this)),
      timer_(ClockTimer(this)),
      job_(std::make_unique<BookJob>(this, book_,
                                     QList<QWidget *>{loadButton_, registerButton_, saveButton_, eraseButton_,
                                                      exitButton_, convertButton_}))
{
    // The step hook reaches the book only after it has been constructed.
    book_.setStepHook(seams_.stepHook);
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Orinote Vre3.01　　SecondStage"));
    setWindowIcon(BarIcon(BarPicture::Second));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(651, 579);
    SetBackground(this, kWindowColor);

    // The labels are not stored; as children, the window owns them. The two column labels are
    // buddies of the first title box and the first content box.
    MakeLabel(this, QStringLiteral("Label1"), kTitleCaption, TwipsRect(120, 120, 0, 0).topLeft())
        ->setBuddy(entries_[0]);
    MakeLabel(this, QStringLiteral("Label2"), kContentCaption, TwipsRect(2520, 120, 0, 0).topLeft())
        ->setBuddy(entries_[5]);
    QLabel *const title =
        MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("SecondStage"), TwipsRect(7320, 2400, 0, 0).topLeft());
    QFont titleFont(QStringLiteral("Abadi MT Condensed Light"), 18, QFont::DemiBold);
    title->setFont(titleFont);
    QPalette titleColours = title->palette();
    titleColours.setColor(QPalette::WindowText, kTitleColor);
    title->setPalette(titleColours);
    // Resizes the label to fit the larger font.
    title->adjustSize();

    // The clock box reads as column 1, the time.
    Describe(clockBox_, 1);
    // The two clear buttons differ by one kana; say what each clears.
    clearButton_->setAccessibleDescription(QStringLiteral("登録欄のクリアーをします"));
    clearConvertedButton_->setAccessibleDescription(QStringLiteral("変換したテキストを消します"));

    // These four need a loaded book; enableBookButtons turns them on when a load finishes.
    registerButton_->setEnabled(false);
    saveButton_->setEnabled(false);
    eraseButton_->setEnabled(false);
    clearButton_->setEnabled(false);

    // Labels take no focus, so the chain holds only the controls that do.
    QList<QWidget *> order{loadButton_, registerButton_, saveButton_, eraseButton_, clearButton_, exitButton_};
    // Titles come before contents, following the array's split, not row by row.
    order.append(QList<QWidget *>(entries_.begin(), entries_.end()));
    order.append(clockBox_);
    order.append(QList<QWidget *>(columns_.begin(), columns_.end()));
    // The date picker comes last in the chain, although it sits above the lists.
    order << convertedBox_ << convertButton_ << clearConvertedButton_ << datePicker_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    loadButton_->setFocus();

    connect(loadButton_, &QToolButton::clicked, this, &SecondStageWindow::load);
    connect(registerButton_, &QToolButton::clicked, this, &SecondStageWindow::registerRow);
    connect(saveButton_, &QToolButton::clicked, this, &SecondStageWindow::save);
    connect(eraseButton_, &QToolButton::clicked, this, &SecondStageWindow::erase);
    connect(clearButton_, &QToolButton::clicked, this, &SecondStageWindow::clearEntries);
    connect(exitButton_, &QToolButton::clicked, this, &QWidget::close);
    connect(convertButton_, &QPushButton::clicked, this, &SecondStageWindow::convert);
    connect(clearConvertedButton_, &QPushButton::clicked, convertedBox_, &QPlainTextEdit::clear);
    connect(timer_, &QTimer::timeout, this, &SecondStageWindow::tick);
    timer_->start();

    // Runs last, once every box exists, and leaves the ten entry boxes empty.
    runLoadStep();
}

void SecondStageWindow::runLoadStep()
{
    // Only the ten entry boxes are cleared; the date, the clock and the lists are left as they
    // are.
    clearEntries();
}

void SecondStageWindow::tick()
{
    // Written only for a new second, and not read out each time.
    if (const QString shown = TimeText(seams_.clock()); clockBox_->text() != shown)
        SetTextQuietly(clockBox_, shown);
}

void SecondStageWindow::load()
{
    // The book buttons are enabled whatever the outcome; a size refusal is then reported through
    // the seams' messages.
    job_->load([this](const LoadOutcome &outcome) {
        enableBookButtons();
        if (outcome.tooLarge)
            seams_.messages.tooLarge(this, *outcome.tooLarge);
    });
}

void SecondStageWindow::enableBookButtons()
{
    for (QToolButton *const button : {registerButton_, saveButton_, eraseButton_, clearButton_})
        button->setEnabled(true);
}

void SecondStageWindow::registerRow()
{
    // The row has twelve values: date and time, then each pair's title and content. Pair 1, for
    // example, puts Text2 at index 4 and Text7 at index 5, matching the book's columns.
    QStringList row{DateText(datePicker_->date()), clockBox_->text()};
    for (size_t pair = 0; pair < 5; ++pair)
        row << entries_[pair]->text() << entries_[pair + 5]->text();
    // On refusal, the book names the column and the character; the message shows that column's
    // heading, and the boxes keep their text.
    if (const auto refused = book_.appendRow(row))
        seams_.messages.unstorable(this, book_.column(refused->column).heading, refused->character);
}

void SecondStageWindow::save()
{
    // The job decides when a save has failed; the window only forwards the FileError to the seams'
    // messages.
    job_->save([this](const FileError &error) { seams_.messages.saveFailed(this, error); });
}

void SecondStageWindow::erase()
{
    job_->erase([this](const FileError &error) { seams_.messages.eraseFailed(this, error); });
}

void SecondStageWindow::clearEntries()
{
    // Clears the ten title and content boxes, but not the date picker or the clock box.
    for (QLineEdit *const box : entries_)
        box->clear();
}

void SecondStageWindow::convert()
{
    QStringList texts;
    // One text per list in column order, for ConvertedText to pair with the twelve column
    // descriptions.
    for (const QListView *const view : columns_)
        texts << SelectedText(view);
    convertedBox_->setPlainText(ConvertedText(SecondStageColumns(), texts));
}

}  // namespace orinote
