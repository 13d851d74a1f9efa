/*
 * Builds the controls the book windows share, giving each its objectName, parent and geometry.
 * Entry fields carry a validator that turns line breaks into spaces. Column views are read-only,
 * single-selection lists laid out in batches. SelectedText reads the full stored value of a view's
 * selection, and SetBackground paints a widget's background role in one colour.
 */
#include "controls.h"

#include "columnview.h"
#include "cp932.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QValidator>

#include <limits>

namespace orinote {
namespace {

// Never rejects input; it only rewrites it, so a paste always lands.
class OneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        // \r\n comes first, so a Windows line break turns into one space rather than two.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        if (input.contains(u'\r') || input.contains(u'\n')) {
            const qsizetype before = input.size();
            input.replace(lineBreak, QStringLiteral(" "));
            // The cursor moves back by the characters removed: pasting "ab\r\ncd" with the cursor
            // at 6 leaves "ab cd" with the cursor at 5.
            pos = std::max<int>(0, pos - static_cast<int>(before - input.size()));
        }
        return Acceptable;
    }
};

}  // namespace

QToolButton *MakeBarButton(QWidget *parent, const QString &name, const QString &caption,
                           BarPicture picture, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(BarIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    button->setGeometry(geometry);
    return button;
}

QLineEdit *MakeEntryField(QWidget *parent, const QString &name, const QString &text,
                          const QRect &geometry)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // The validator is a child of the field and goes with it.
    field->setValidator(new OneLineValidator(field));
    // Qt's default cap of 32,767 characters would cut longer text silently.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setText(text);
    field->setGeometry(geometry);
    return field;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption,
                  const QPoint &topLeft)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QPushButton *MakePlainButton(QWidget *parent, const QString &name, const QString &caption,
                             const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without autoDefault, the button never becomes the default when it takes the focus in a
    // dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(geometry);
    return button;
}

QListView *MakeColumnView(QWidget *parent, const QString &name, QAbstractItemModel *model,
                          const QRect &geometry)
{
    auto *view = new ColumnView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    // Hundreds of thousands of entries are laid out a share at a time
    // between events, so that a load or register never holds the window.
    view->setLayoutMode(QListView::Batched);
    // Each pass of the layout takes 8,192 rows before events are handled again.
    view->setBatchSize(8192);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setGeometry(geometry);
    return view;
}

QString SelectedText(const QListView *view)
{
    // With single selection there is at most one index; with none the result is the empty text.
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // The whole value: a list shows long ones cut short.
    return selected.isEmpty() ? QString() : VisibleText(selected.first().data(Qt::EditRole).toString());
}

void SetBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), color);
    widget->setPalette(palette);
    // Without auto-fill, the palette colour would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

}  // namespace orinote
