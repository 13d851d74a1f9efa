#pragma once

#include "plaindialog.h"
#include "book.h"
#include "bookjob.h"
#include "bookmessages.h"

#include <QDir>
#include <QTime>

#include <array>
#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace orinote {

// What the window takes from outside, so tests can fix the clock, the book's
// directory and watch the messages without a modal box.
struct SecondStageSeams {
    QDir directory = QDir(QStringLiteral("."));
    std::function<QTime()> clock = [] { return QTime::currentTime(); };
    BookMessages messages;
    StepHook stepHook;  // lets a test fail a step on disk
};

// The SecondStage window Form3: created for one opening, shown modal over its owner.
class SecondStageWindow : public PlainDialog {
    Q_OBJECT
public:
    explicit SecondStageWindow(QWidget *owner, SecondStageSeams seams = {});

private:
    void runLoadStep();
    void tick();
    void load();
    void enableBookButtons();
    void registerRow();
    void save();
    void erase();
    void clearEntries();
    void convert();

    const SecondStageSeams seams_;
    Book book_;

    QToolButton *const loadButton_;
    QToolButton *const registerButton_;
    QToolButton *const saveButton_;
    QToolButton *const eraseButton_;
    QToolButton *const clearButton_;
    QToolButton *const exitButton_;
    const std::array<QLineEdit *, 10> entries_;  // Text1 to Text10
    QDateEdit *const datePicker_;
    QLineEdit *const clockBox_;
    const std::array<QListView *, 12> columns_;  // List1 to List12
    QPushButton *const convertButton_;
    QPushButton *const clearConvertedButton_;
    QPlainTextEdit *const convertedBox_;
    QTimer *const timer_;
    // Last, so that its worker is waited for before the book goes.
    const std::unique_ptr<BookJob> job_;
};

}  // namespace orinote
