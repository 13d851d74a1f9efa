/*
 * Runs one Load, Save or Erase at a time on a fresh QThread, and reports on it from the window's
 * thread. The worker and the window share one BookProgress: the worker moves it forward, and the
 * window reads it to fill the dialog and sets its stop request. The calls go load, save or erase,
 * then start; showDialog follows after DialogDelayMs; updateDialog runs every 50 ms and stop runs
 * on a click. When the thread finishes, end runs on the window's thread and tears all of this down
 * before it runs the caller's callback.
 */
#include "bookjob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <cerrno>

namespace orinote {
namespace {

const QString kLoading = QStringLiteral("読み込んでいます…");
const QString kSaving = QStringLiteral("保存しています…");
const QString kSaveFinishing = QStringLiteral("保存を仕上げています…");
const QString kErasing = QStringLiteral("消去しています…");
const QString kEraseFinishing = QStringLiteral("消去を仕上げています…");
const QString kStopping = QStringLiteral("中止しています…");
// The dialog's bar counts in thousandths, so a byte count too large for an int still fits its
// range: 3 MB done of 8 MB gives 375.
constexpr int kSteps = 1000;

QString Megabytes(qint64 bytes)
{
    // 1,572,864 bytes comes out as "1.5".
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

}  // namespace

QString ProgressText(const QString &what, qint64 done, qint64 total)
{
    // std::max keeps the upper bound at zero or above, which std::clamp requires. With done 12 and
    // total 10, the text shows 10; with a negative total it shows 0 done.
    done = std::clamp<qint64>(done, 0, std::max<qint64>(total, 0));
    return QStringLiteral("%1\n%2 MB / %3 MB").arg(what, Megabytes(done), Megabytes(total));
}

// The job is a child of the window, so it goes when the window goes. It filters the window's
// events to hold back a close while the work runs.
BookJob::BookJob(QWidget *window, Book &book, QList<QWidget *> racing)
    : QObject(window), window_(window), book_(book), racing_(std::move(racing))
{
    setObjectName(QStringLiteral("BookJob"));
    dialogDelay_.setSingleShot(true);
    dialogDelay_.setInterval(DialogDelayMs);
    dialogUpdates_.setInterval(50);
    connect(&dialogDelay_, &QTimer::timeout, this, &BookJob::showDialog);
    connect(&dialogUpdates_, &QTimer::timeout, this, &BookJob::updateDialog);
    window_->installEventFilter(this);
}

// Only a running job has anything to wait for. The wait keeps the worker from outliving book_ and
// progress_.
BookJob::~BookJob()
{
    if (!thread_)
        return;
    progress_->requestStop();
    thread_->wait();
    delete thread_;
}

void BookJob::load(std::function<void(const LoadOutcome &)> shown)
{
    // The result is shared between the worker, which fills it, and the done callback, which hands
    // it on from the window's thread. The 2 passes halve the dialog's figures: a 20 MB book
    // counted and then read shows "… / 20.0 MB".
    auto loaded = std::make_shared<LoadedBook>();
    // Each file is counted, then read.
    start(
        {kLoading, {}, 2}, [this, loaded](BookProgress &progress) { *loaded = book_.read(true, &progress); },
        [this, loaded, shown = std::move(shown)] {
            // After a stop, neither the lists nor shown hear anything.
            if (loaded->stopped)
                return;
            // The outcome is copied before show takes the result by move.
            const LoadOutcome outcome = loaded->outcome;
            book_.show(std::move(*loaded));
            if (shown)
                shown(outcome);
        });
}

void BookJob::save(std::function<void(const FileError &)> failed)
{
    // Taken here, on the lists' thread; the worker reads only this copy.
    auto values = std::make_shared<std::vector<ColumnModel::Builder>>(book_.valuesToSave());
    change(
        {kSaving, kSaveFinishing},
        [this, values](BookProgress &progress) {
            auto error = book_.save(*values, &progress);
            // The copy is dropped as soon as the save returns, not when the last closure holding
            // it is destroyed.
            values->clear();
            return error;
        },
        std::move(failed));
}

void BookJob::erase(std::function<void(const FileError &)> failed)
{
    change({kErasing, kEraseFinishing}, [this](BookProgress &progress) { return book_.erase(&progress); },
           std::move(failed));
}

void BookJob::change(const Texts &texts, std::function<std::optional<FileError>(BookProgress &)> work,
                     std::function<void(const FileError &)> failed)
{
    // The error is shared so that the worker can write it and the done callback can read it on the
    // window's thread.
    auto error = std::make_shared<std::optional<FileError>>();
    start(
        texts,
        [error, work = std::move(work)](BookProgress &progress) {
            *error = work(progress);
            // Stopped before the commit point: the book is as it was.
            if (*error && error->value().code == ECANCELED && !progress.committed())
                error->reset();
        },
        [error, failed = std::move(failed)] {
            // Only an error that survived the check above reaches failed.
            if (*error && failed)
                failed(**error);
        });
}

void BookJob::start(const Texts &texts, std::function<void(BookProgress &)> work, std::function<void()> done)
{
    // A second call while a job runs is ignored, and its callbacks never run.
    if (thread_)
        return;
    texts_ = texts;
    done_ = std::move(done);
    // The worker gets a raw pointer; progress_ stays alive until end has waited for the thread.
    progress_ = std::make_unique<BookProgress>(observer_);
    focusBefore_ = QApplication::focusWidget();
    // The controls are turned off before the focus is read again, because turning them off is what
    // moves the focus.
    racingOff_.turnOff(racing_);
    // Disabling the focused button moved the focus on; it comes back at the
    // end unless the user has put it elsewhere meanwhile.
    focusMovedTo_ = QApplication::focusWidget();
    thread_ = QThread::create([progress = progress_.get(), work = std::move(work)] { work(*progress); });
    thread_->setObjectName(QStringLiteral("BookJob"));
    // finished comes from the worker thread, so Qt queues end onto this object's thread.
    connect(thread_, &QThread::finished, this, &BookJob::end);
    // If the work ends within DialogDelayMs, end stops this timer and no dialog ever appears.
    dialogDelay_.start();
    thread_->start();
}

void BookJob::showDialog()
{
    if (!thread_)
        return;
    auto *dialog = new QProgressDialog(window_);
    dialog->setObjectName(QStringLiteral("BookProgress"));
    dialog->setWindowTitle(window_->windowTitle());
    // The title bar keeps only its title, with no close button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setWindowModality(Qt::WindowModal);
    // Reaching the maximum neither resets nor hides the dialog. The delay has already been waited,
    // so the dialog shows at once.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, kSteps);
    dialog->setMinimumWidth(360);
    stopButton_ = new QPushButton(QStringLiteral("中止"), dialog);
    stopButton_->setObjectName(QStringLiteral("StopButton"));
    dialog->setCancelButton(stopButton_);
    // The dialog would hide itself at once; it stays until the work has
    // really stopped, which for a save past its commit point means finished.
    disconnect(dialog, &QProgressDialog::canceled, dialog, nullptr);
    connect(dialog, &QProgressDialog::canceled, this, &BookJob::stop);
    dialog_ = dialog;
    updateDialog();
    dialog->show();
    dialogUpdates_.start();
}

void BookJob::updateDialog()
{
    if (!dialog_ || !progress_)
        return;
    const qint64 total = progress_->total();
    const qint64 done = progress_->done();
    QString what = texts_.doing;
    // Once the commit point is passed, the finishing text wins over a stop request.
    if (progress_->committed())
        what = texts_.finishing;
    else if (progress_->stopRequested())
        what = kStopping;
    if (progress_->committed() || progress_->stopRequested())
        stopButton_->setEnabled(false);
    dialog_->setLabelText(ProgressText(what, done / texts_.passes, total / texts_.passes));
    // With a total of 0 the bar stays at 0; otherwise done 300 of 1,200 gives 250.
    dialog_->setValue(total > 0 ? static_cast<int>(std::clamp<qint64>(done * kSteps / total, 0, kSteps)) : 0);
}

void BookJob::stop()
{
    // Past the commit point a stop is ignored; updateDialog then turns the button off.
    if (progress_ && !progress_->committed())
        progress_->requestStop();
    updateDialog();
}

void BookJob::end()
{
    dialogDelay_.stop();
    dialogUpdates_.stop();
    // dialog_ is a QPointer, so this is a no-op when no dialog was shown.
    delete dialog_;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    // The controls come back on before the focus goes back, since a disabled widget cannot take
    // the focus.
    racingOff_.turnBackOn();
    // The focus goes back only if it still sits where disabling put it.
    if (focusBefore_ && focusBefore_ != focusMovedTo_ && QApplication::focusWidget() == focusMovedTo_)
        focusBefore_->setFocus();
    // done_ is taken out first, and thread_ is already null, so running() reads false inside the
    // callback.
    const auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done();
    progress_.reset();
    emit finished();
}

bool BookJob::eventFilter(QObject *watched, QEvent *event)
{
    // The window stays open until its work is done: it owns the book.
    if (watched == window_ && event->type() == QEvent::Close && thread_) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orinote
