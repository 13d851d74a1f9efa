// Load and save of a 7 x 32,767-row main book through Form1 (offscreen,
// clicking its buttons) against the book engine alone.
#include "book.h"
#include "bookjob.h"
#include "bookdata.h"
#include "booktables.h"
#include "fonts.h"
#include "mainwindow.h"
#include "timesreporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Rows = 32767;

void Click(orinote::MainWindow &window, const char *name)
{
    // Load and Save end on their worker; the window waits in its event loop
    // as it does in use (processEvents with a time limit would poll instead,
    // taking a core from the worker).
    auto *job = window.findChild<orinote::BookJob *>(QStringLiteral("BookJob"));
    QEventLoop waiting;
    QObject::connect(job, &orinote::BookJob::finished, &waiting, &QEventLoop::quit);
    window.findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
    if (job->running())
        waiting.exec();
    // Let the views lay out what they now show.
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    orinote::InstallApplicationFonts();

    QTemporaryDir temp;
    const QDir dir(temp.path());
    orinote::bench::WriteSampleBook(dir, orinote::MainBookColumns(), Rows);

    orinote::MainWindow window({}, dir);
    window.setMessages({[](QWidget *, const orinote::FileError &) { std::abort(); },
                        [](QWidget *, const QString &, const QString &) { std::abort(); },
                        [](QWidget *, const orinote::FileError &) { std::abort(); }});
    window.runLoadStep({});
    window.show();
    QCoreApplication::processEvents();
    orinote::Book book(orinote::MainBookColumns(), dir);

    benchmark::RegisterBenchmark("load/engine", [&](benchmark::State &state) {
        for (auto _ : state)
            book.load();
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("load/window", [&](benchmark::State &state) {
        for (auto _ : state)
            Click(window, "Command2");
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    // A save that changes nothing writes nothing: each measured save first
    // gets one more row, as a registered row would give it.
    benchmark::RegisterBenchmark("save/engine", [&](benchmark::State &state) {
        book.load();
        for (auto _ : state) {
            state.PauseTiming();
            book.appendRow(QStringList(7, QStringLiteral("NotData")));
            state.ResumeTiming();
            if (book.save())
                state.SkipWithError("save failed");
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("save/window", [&](benchmark::State &state) {
        Click(window, "Command2");
        for (auto _ : state) {
            state.PauseTiming();
            Click(window, "Command3");
            state.ResumeTiming();
            Click(window, "Command1");
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

    orinote::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *operation : {"load", "save"}) {
        const std::string name(operation);
        // Medians: the machine is shared and save syncs to disk.
        const double engine = reporter.times[name + "/engine"];
        const double window = reporter.times[name + "/window"];
        if (engine > 0)
            std::printf("%s through Form1: %.1f ms, engine alone: %.1f ms, ratio %.2f (target <= 1.5)\n",
                        operation, window, engine, window / engine);
    }
    return 0;
}
