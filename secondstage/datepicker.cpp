#include "datepicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace orinote {

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    // IPA P Gothic's figures are too wide for the box: the date ran under the
    // arrow button. IPA Gothic is the same face with narrower figures, all of
    // one width, and a margin keeps the last one clear of the button.
    QFont figures = font();
    figures.setFamilies(QStringList{QStringLiteral("IPAGothic")} + figures.families());
    setFont(figures);
    lineEdit()->setTextMargins(2, 0, 4, 0);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // QDateEdit spends Tab on its next section first.
    return QWidget::focusNextPrevChild(next);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier);
    const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
    if (calendarPopup() && (altDown || f4)) {
        openCalendar();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// QDateEdit opens its calendar only for a press on the arrow; the keys press it.
void DatePicker::openCalendar()
{
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
}

}  // namespace orinote
