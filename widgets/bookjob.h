#pragma once

#include "book.h"
#include "bookprogress.h"
#include "controlsoff.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QProgressDialog;
class QPushButton;
class QThread;
class QWidget;

namespace orinote {

// Runs a book's Load, Save or Erase on a worker thread, so that its window
// keeps repainting and its clock ticking. While it runs, the controls that would
// race with it are disabled and the window does not close; after half a
// second a modal dialog shows the bytes done and lets the user stop. The
// lists change only on the window's thread, once a load is whole.
//
// The worker only ever runs while its window lives, and the window lives
// inside the program's hold on the book folder's lock, which the kernel
// grants the whole process: the worker writes under that lock and is waited
// for before the window, its book and then the lock go away.
class BookJob : public QObject {
    Q_OBJECT
public:
    static constexpr int DialogDelayMs = 500;

    BookJob(QWidget *window, Book &book, QList<QWidget *> racing);
    // Asks the work to stop and waits for it; a save past its commit point
    // is finished first.
    ~BookJob() override;

    // shown runs once the whole load is in the lists, with how far it got;
    // not after a stop.
    void load(std::function<void(const LoadOutcome &)> shown);
    // failed runs with the save's error; a stop before the commit point is
    // no error: the book stays as it was.
    void save(std::function<void(const FileError &)> failed);
    // The same for an erase, which changes no list.
    void erase(std::function<void(const FileError &)> failed);

    bool running() const { return thread_ != nullptr; }

    // Runs on the worker after each step forward: lets a test pause the
    // work or stop it at a chosen point.
    void setObserver(BookProgress::Observer observer) { observer_ = std::move(observer); }

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the dialog says while the work runs, and once past its commit
    // point; and how many times the work goes over each byte of the book,
    // so that the dialog speaks of the book's own bytes.
    struct Texts {
        QString doing;
        QString finishing;
        int passes = 1;
    };
    void start(const Texts &texts, std::function<void(BookProgress &)> work, std::function<void()> done);
    // A save or an erase: failed runs with its error, not after a stop.
    void change(const Texts &texts, std::function<std::optional<FileError>(BookProgress &)> work,
                std::function<void(const FileError &)> failed);
    void showDialog();
    void updateDialog();
    void stop();
    void end();

    QWidget *const window_;
    Book &book_;
    const QList<QWidget *> racing_;
    BookProgress::Observer observer_;

    std::unique_ptr<BookProgress> progress_;
    QThread *thread_ = nullptr;
    std::function<void()> done_;
    ControlsOff racingOff_;
    QPointer<QWidget> focusBefore_;
    QPointer<QWidget> focusMovedTo_;
    Texts texts_;
    QTimer dialogDelay_;
    QTimer dialogUpdates_;
    QPointer<QProgressDialog> dialog_;
    QPointer<QPushButton> stopButton_;
};

// What the progress dialog says: what is being done, then the bytes done of
// the bytes in all.
QString ProgressText(const QString &what, qint64 done, qint64 total);

}  // namespace orinote
