#include "columnview.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QStyledItemDelegate>

#include <algorithm>

namespace orinote {
namespace {

constexpr int FrameWidth = 2;

QColor FocusColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

// The style's own mark for the current row is a faint tint, easily taken for
// a selection; on a row that is not selected a dashed outline replaces it.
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
    // The focus frame lies round the rows, never over one: where the style's
    // frame is thinner than it, the rows move in to make room.
    const int room = std::max(0, FrameWidth - frameWidth());
    setViewportMargins(room, room, room, room);
}

bool ColumnView::event(QEvent *event)
{
    // The frame is the list's own paint; the rows are the viewport's.
    const bool handled = QListView::event(event);
    if (event->type() == QEvent::Paint)
        paintFocusFrame();
    return handled;
}

void ColumnView::paintFocusFrame()
{
    QPainter painter(this);
    const QRect outer = rect();
    if (hasFocus()) {
        QRegion ring(outer);
        ring -= outer.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
        painter.setClipRegion(ring);
        painter.fillRect(outer, FocusColor(palette()));
        return;
    }
    // Without the focus, the room made for the frame takes the rows' colour.
    const QRect inner = outer.adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth());
    QRegion room(inner);
    room -= outer.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    if (room.isEmpty())
        return;
    painter.setClipRegion(room);
    painter.fillRect(inner, palette().color(viewport()->backgroundRole()));
}

// The frame comes and goes with the focus.
void ColumnView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    update();
}

void ColumnView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    update();
}

}  // namespace orinote
