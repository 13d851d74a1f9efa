// How long the event loop stalls while the SecondStage window loads, saves
// and erases a 12 x 200,000-row book: a timer ticking every 10 ms records how
// late its ticks come. Against it, the same work runs on the window's thread,
// as it did before it had a worker. Then how long a list takes to draw
// one 50 MB value, cut short, against the whole value.
#include "book.h"
#include "bookdata.h"
#include "bookjob.h"
#include "booktables.h"
#include "columnfile.h"
#include "fonts.h"
#include "secondstagewindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace orinote;

constexpr int Rows = 200000;
constexpr int TickMs = 10;
constexpr double TargetMs = 100;

// Runs the event loop until finished() says so, and returns the worst delay
// of a 10 ms tick meanwhile, in milliseconds.
double WorstStall(const std::function<void()> &start, const std::function<bool()> &finished)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(TickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last - TickMs * 1000000LL);
        last = now;
    });
    clock.start();
    ticks.start();
    int ticksSinceFinished = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ticksSinceFinished += finished() ? 1 : 0; });
    QTimer::singleShot(0, start);
    // Two ticks after the end, so that a stall at the very end counts too.
    while (ticksSinceFinished < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ticks.stop();
    return static_cast<double>(worst) / 1e6;
}

void Report(const char *what, double before, double after)
{
    std::printf("%-5s worst stall on the window's thread: %8.1f ms (before: %8.1f ms, ratio %.3f); target < %.0f ms: %s\n",
                what, after, before, before > 0 ? after / before : 0.0, TargetMs, after < TargetMs ? "met" : "MISSED");
}

double DrawMs(QListView &view)
{
    QElapsedTimer timer;
    timer.start();
    view.grab();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallApplicationFonts();

    QTemporaryDir temp;
    const QDir dir(temp.path());
    bench::WriteSampleBook(dir, SecondStageColumns(), Rows);
    qint64 bytes = 0;
    for (const BookColumn &column : SecondStageColumns())
        bytes += QFileInfo(dir.filePath(column.fileName)).size();
    std::printf("book: 12 x %d rows, %.1f MB of column files\n", Rows, static_cast<double>(bytes) / 1e6);

    // Before: the engine on the window's thread, as the buttons called it.
    Book book(SecondStageColumns(), dir);
    bool done = false;
    const double loadBefore = WorstStall([&] { book.load(); done = true; }, [&] { return done; });
    book.appendRow(QStringList(12, QStringLiteral("NotData")));
    done = false;
    const double saveBefore = WorstStall([&] { book.save(); done = true; }, [&] { return done; });

    // After: the window's buttons, with the work on its worker.
    SecondStageSeams seams;
    seams.directory = dir;
    seams.messages.saveFailed = [](QWidget *, const FileError &) { std::abort(); };
    seams.messages.eraseFailed = [](QWidget *, const FileError &) { std::abort(); };
    SecondStageWindow window(nullptr, seams);
    window.show();
    QCoreApplication::processEvents();
    const BookJob *const job = window.findChild<BookJob *>(QStringLiteral("BookJob"));
    auto click = [&](const char *name) { window.findChild<QAbstractButton *>(QString::fromLatin1(name))->click(); };
    auto idle = [&] { return !job->running(); };
    const double loadAfter = WorstStall([&] { click("Command1"); }, idle);
    click("Command2");
    QElapsedTimer clickTime;
    clickTime.start();
    double clickMs = 0;
    const double saveAfter = WorstStall(
        [&] {
            clickTime.restart();
            click("Command3");
            clickMs = static_cast<double>(clickTime.nsecsElapsed()) / 1e6;
        },
        idle);
    std::printf("save: the click itself (copying the values, starting the worker) took %.1f ms\n", clickMs);

    // An erase reads every column file to keep the book as a version.
    done = false;
    const double eraseBefore = WorstStall([&] { book.erase(); done = true; }, [&] { return done; });
    if (book.save())
        std::abort();
    const double eraseAfter = WorstStall([&] { click("Command4"); }, idle);
    window.hide();

    Report("load", loadBefore, loadAfter);
    Report("save", saveBefore, saveAfter);
    Report("erase", eraseBefore, eraseAfter);

    // One 50 MB value: its list draws the first units only.
    // The whole value is drawn from 2 MB only: 50 MB took over a minute.
    const QString huge(50 * 1000 * 1000, u'あ');
    const QString smaller(2 * 1000 * 1000, u'あ');
    Book one(MainBookColumns(), dir);
    one.appendRow({huge});
    QListView cut;
    cut.setUniformItemSizes(true);
    cut.setModel(one.model(0));
    cut.resize(200, 120);
    QStringListModel wholeModel({smaller});
    QListView whole;
    whole.setUniformItemSizes(true);
    whole.setModel(&wholeModel);
    whole.resize(200, 120);
    const double cutMs = DrawMs(cut);
    const double wholeMs = DrawMs(whole);
    std::printf("draw one value: 50 MB cut short %.1f ms; 2 MB whole, as before, %.1f ms\n", cutMs, wholeMs);
    return 0;
}
