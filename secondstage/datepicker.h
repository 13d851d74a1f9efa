#pragma once

#include <QDateEdit>

namespace orinote {

// The date picker DTPicker1: a date box with a drop-down calendar. Tab leaves
// it at once, as it leaves every other box; the arrow keys move between year,
// month and day, and alt+Down (or F4) opens the calendar, as in a drop-down
// list. The date keeps a margin from the arrow button.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openCalendar();
};

}  // namespace orinote
