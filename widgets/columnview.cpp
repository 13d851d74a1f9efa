#include "columnview.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace orinote {
namespace {

constexpr int FrameWidth = 2;

QColor FocusColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

// The style's own mark for the current row is a faint dotted line; this
// outline replaces it on a row that is not selected.
class CurrentRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool currentOnly =
            option.state.testFlag(QStyle::State_HasFocus) && !option.state.testFlag(QStyle::State_Selected);
        if (!currentOnly) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QPen(FocusColor(option.palette), FrameWidth, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        const qreal inset = FrameWidth / 2.0;
        painter->drawRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }
};

}  // namespace

ColumnView::ColumnView(QWidget *parent) : QListView(parent)
{
    setItemDelegate(new CurrentRowDelegate(this));
}

void ColumnView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(FocusColor(palette()), FrameWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = FrameWidth / 2.0;
    painter.drawRect(QRectF(viewport()->rect()).adjusted(inset, inset, -inset, -inset));
}

// The frame comes and goes with the focus, also where no row repaints.
void ColumnView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void ColumnView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

// Scrolling moves the pixels of the frame along with the rows; draw it afresh.
void ColumnView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    if (hasFocus())
        viewport()->update();
}

}  // namespace orinote
