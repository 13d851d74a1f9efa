#pragma once

#include <QDateEdit>

namespace orinote {

// The date picker DTPicker1: a date box with a drop-down calendar. Tab leaves
// it at once, as it leaves every other box; the arrow keys move between year,
// month and day.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace orinote
