// Load and save of whole books against the floor for the same bytes: reading
// the files, converting them to UTF-16 and back, and writing them; and
// orinote-book's CSV export and import of the large book against its load and
// save, its JSON export against its CSV export, and the exports' peak memory.
#include "book.h"
#include "bookcli.h"
#include "bookdata.h"
#include "processmemory.h"
#include "booktables.h"
#include "columnfile.h"
#include "cp932.h"
#include "sysfile.h"
#include "timesreporter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <utility>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote::bench {
namespace {

struct Shape {
    const char *name;
    const ColumnTable *columns;
    int rows;
};

const Shape kShapes[] = {
    {"main_7x32767", &MainBookColumns(), 32767},
    {"second_12x200000", &SecondStageColumns(), 200000},
};

struct Fixture {
    explicit Fixture(const Shape &shape)
    {
        utf16Bytes = WriteSampleBook(QDir(dir.path()), *shape.columns, shape.rows);
    }
    QTemporaryDir dir;
    qint64 utf16Bytes = 0;
};

// A save that changes nothing writes nothing, so each measured save first
// changes the last value of every column, as an edit of the last row would.
void ChangeLastRow(Book &book, int generation)
{
    for (int k = 0; k < book.columnCount(); ++k) {
        ColumnModel *column = book.model(k);
        column->setData(column->index(column->rowCount() - 1), QStringLiteral("edit %1").arg(generation));
    }
}

void BookLoadSave(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    int generation = 0;
    for (auto _ : state) {
        Book book(*shape.columns, QDir(fixture.dir.path()));
        book.load();
        ChangeLastRow(book, ++generation);
        if (book.save())
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(book.model(0));
    }
}

void BookLoad(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    for (auto _ : state) {
        Book book(*shape.columns, QDir(fixture.dir.path()));
        book.load();
        benchmark::DoNotOptimize(book.model(0));
    }
}

void BookSave(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    Book book(*shape.columns, QDir(fixture.dir.path()));
    book.load();
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeLastRow(book, ++generation);
        state.ResumeTiming();
        if (book.save())
            state.SkipWithError("save failed");
    }
}

// The same bytes with nothing but the unavoidable work, and the same syncs as
// a crash-safe save: each file's data, one small record, and the folders.
void Floor(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    const QDir dir(fixture.dir.path());
    const QString record = dir.filePath(QStringLiteral(".record"));
    auto writeSynced = [&state](const QString &path, const QByteArray &bytes) {
        if (sys::WriteFileSynced(path, sys::kDefaultMode, bytes))
            state.SkipWithError("write failed");
    };
    for (auto _ : state) {
        for (const BookColumn &column : *shape.columns) {
            const QString path = dir.filePath(column.fileName);
            sys::File in;
            QByteArray bytes;
            if (sys::OpenRegular(path, in) || sys::ReadAll(in, bytes))
                state.SkipWithError("read failed");
            in = sys::File();
            const QByteArray text = IconvPass("UTF-16LE", "CP932", bytes, bytes.size() * 2);
            writeSynced(path + QStringLiteral(".new"), IconvPass("CP932", "UTF-16LE", text, text.size()));
            if (sys::Rename(path + QStringLiteral(".new"), path))
                state.SkipWithError("rename failed");
        }
        writeSynced(record, "record");
        sys::Remove(record);
        // Five folder syncs, as a save made before it kept whole versions:
        // new files, record, kept files, replacements, record removed. The
        // history's own syncs (its manifest, its folders) count against the book.
        for (int i = 0; i < 5; ++i) {
            if (sys::SyncFolder(dir.path()))
                state.SkipWithError("folder sync failed");
        }
    }
}

// One run of orinote-book in this process, as the command line would make it.
bool RunTool(const QStringList &arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    return bookcli::RunBookCli(QStringList{QStringLiteral("orinote-book")} + arguments, out, err) == 0;
}

QString BookId(const Shape &shape)
{
    return shape.columns == &MainBookColumns() ? QStringLiteral("main") : QStringLiteral("second");
}

void ExportCsv(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    const QString csv = fixture.dir.filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        if (!RunTool({"--dir", fixture.dir.path(), "export", "--book", BookId(shape), "-o", csv}))
            state.SkipWithError("export failed");
    }
}

// Row by row like CSV, only with every key written again in each row.
void ExportJson(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    const QString json = fixture.dir.filePath(QStringLiteral("export.json"));
    for (auto _ : state) {
        if (!RunTool({"--dir", fixture.dir.path(), "export", "--book", BookId(shape), "--format", "json", "-o", json}))
            state.SkipWithError("export failed");
    }
}

// Into an empty folder each time: the whole file becomes the whole book.
void ImportCsv(benchmark::State &state, const Shape &shape)
{
    Fixture fixture(shape);
    const QString csv = fixture.dir.filePath(QStringLiteral("import.csv"));
    if (!RunTool({"--dir", fixture.dir.path(), "export", "--book", BookId(shape), "-o", csv}))
        state.SkipWithError("export failed");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        state.ResumeTiming();
        if (!RunTool({"--dir", target.path(), "import", csv, "--book", BookId(shape)}))
            state.SkipWithError("import failed");
    }
}

long PeakRssKiB()
{
    return StatusKiB("VmHWM:");
}

long CurrentRssKiB()
{
    return StatusKiB("VmRSS:");
}

// Measured in a fresh process, so that the peak is this load and save alone.
int MeasureMemoryChild(const Shape &shape, const QString &dir, qint64 utf16Bytes)
{
    const long before = CurrentRssKiB();
    {
        Book book(*shape.columns, QDir(dir));
        book.load();
        ChangeLastRow(book, 1);
        if (book.save())
            return 2;
    }
    const double growth = static_cast<double>(PeakRssKiB() - before) * 1024.0;
    std::printf("%-18s peak growth %7.1f MiB, book text (UTF-16) %6.1f MiB, ratio %.2f\n", shape.name,
                growth / (1 << 20), static_cast<double>(utf16Bytes) / (1 << 20),
                growth / static_cast<double>(utf16Bytes));
    return 0;
}

// One export in a fresh process: the book it loads and whatever the format
// holds on top of it.
int MeasureExportChild(const Shape &shape, const QString &dir, qint64 utf16Bytes, const QString &format)
{
    const long before = CurrentRssKiB();
    if (!RunTool({"--dir", dir, "export", "--book", BookId(shape), "--format", format, "-o",
                  QDir(dir).filePath(QStringLiteral("export.") + format)}))
        return 2;
    const double growth = static_cast<double>(PeakRssKiB() - before) * 1024.0;
    std::printf("%-18s export %-4s peak growth %7.1f MiB, book text (UTF-16) %6.1f MiB, ratio %.2f\n", shape.name,
                qPrintable(format), growth / (1 << 20), static_cast<double>(utf16Bytes) / (1 << 20),
                growth / static_cast<double>(utf16Bytes));
    return 0;
}

// Of a load and save, or of an export in format.
void ReportMemory(const Shape &shape, int index, const char *format = nullptr)
{
    Fixture fixture(shape);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::string dir = fixture.dir.path().toStdString();
        const std::string shapeIndex = std::to_string(index);
        const std::string bytes = std::to_string(fixture.utf16Bytes);
        if (format == nullptr)
            execl("/proc/self/exe", "orinote_book_bench", "--memory-child", shapeIndex.c_str(), dir.c_str(),
                  bytes.c_str(), static_cast<char *>(nullptr));
        else
            execl("/proc/self/exe", "orinote_book_bench", "--export-memory-child", shapeIndex.c_str(), dir.c_str(),
                  bytes.c_str(), format, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace
}  // namespace orinote::bench

int main(int argc, char **argv)
{
    using namespace orinote::bench;
    if (argc == 5 && std::string(argv[1]) == "--memory-child")
        return MeasureMemoryChild(kShapes[std::stoi(argv[2])], QString::fromLocal8Bit(argv[3]),
                                  std::stoll(argv[4]));
    if (argc == 6 && std::string(argv[1]) == "--export-memory-child")
        return MeasureExportChild(kShapes[std::stoi(argv[2])], QString::fromLocal8Bit(argv[3]), std::stoll(argv[4]),
                                  QString::fromLatin1(argv[5]));
    using Run = void (*)(benchmark::State &, const Shape &);
    const std::pair<const char *, Run> kinds[] = {
        {"book_load_save/", BookLoadSave},
        {"book_load/", BookLoad},
        {"book_save/", BookSave},
        {"floor_read_convert_write/", Floor},
    };
    const std::pair<const char *, Run> toolKinds[] = {
        {"tool_export_csv/", ExportCsv},
        {"tool_export_json/", ExportJson},
        {"tool_import_csv/", ImportCsv},
    };
    const Shape &large = kShapes[1];
    for (const Shape &shape : kShapes) {
        for (const auto &[prefix, run] : kinds) {
            benchmark::RegisterBenchmark((std::string(prefix) + shape.name).c_str(),
                                         [&shape, run = run](benchmark::State &s) { run(s, shape); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto &[prefix, run] : toolKinds) {
        benchmark::RegisterBenchmark((std::string(prefix) + large.name).c_str(),
                                     [&large, run = run](benchmark::State &s) { run(s, large); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime, book load+save / floor (target <= 2):\n");
    for (const Shape &shape : kShapes) {
        const double book = reporter.times[std::string("book_load_save/") + shape.name];
        const double floor = reporter.times[std::string("floor_read_convert_write/") + shape.name];
        if (book > 0 && floor > 0)
            std::printf("%-18s book %8.1f ms, floor %8.1f ms, ratio %.2f\n", shape.name, book, floor,
                        book / floor);
    }
    std::printf("\norinote-book against the book's own load+save (target <= 2):\n");
    const double loadSave = reporter.times[std::string("book_load_save/") + large.name];
    for (const auto &[prefix, run] : toolKinds) {
        const double tool = reporter.times[std::string(prefix) + large.name];
        if (tool > 0 && loadSave > 0)
            std::printf("%-18s %-16.*s %8.1f ms, load+save %8.1f ms, ratio %.2f\n", large.name,
                        static_cast<int>(std::strlen(prefix) - 1), prefix, tool, loadSave, tool / loadSave);
    }
    const double csv = reporter.times[std::string("tool_export_csv/") + large.name];
    const double json = reporter.times[std::string("tool_export_json/") + large.name];
    if (csv > 0 && json > 0)
        std::printf("\nJSON export against CSV export (target <= 2):\n%-18s json %8.1f ms, csv %8.1f ms, ratio %.2f\n",
                    large.name, json, csv, json / csv);
    std::printf("\nPeak memory of one load+save, against the book's UTF-16 size (target <= 3):\n");
    for (int i = 0; i < static_cast<int>(std::size(kShapes)); ++i)
        ReportMemory(kShapes[i], i);
    std::printf("\nPeak memory of one export of the large book, against its UTF-16 size (target <= 1.5):\n");
    for (const char *format : {"csv", "json"})
        ReportMemory(large, 1, format);
    return 0;
}
