// Peak memory and wall time of loading and saving odd and large books, and
// of orinote-book's check, export and import over them, each against the
// bytes of the book's files and against an iconv pass over the same bytes.
// Every figure comes from a fresh process, so that a peak is its step's
// alone. Run without arguments; a case's name as the only argument runs that
// case alone; --write CASE DIR writes a case's book, --step N STEP DIR runs
// one step of case N (with export before import) as the bench does.
#include "book.h"
#include "bookcli.h"
#include "bookdata.h"
#include "processmemory.h"
#include "booktables.h"
#include "columnfile.h"
#include "sysfile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote::bench {
namespace {

constexpr qint64 kMiB = 1 << 20;

// Writes a book's files into dir; returns their rows, all columns together.
using Writer = std::function<qint64(const QDir &dir)>;

struct Case {
    const char *name;
    const ColumnTable *columns;
    Writer write;
    // Whether export and import run: a CSV of a hundred million rows takes
    // minutes to write, and its import, seven columns of them, gigabytes.
    bool tools = true;
};

// The first column's file made of pieces repeated up to about size bytes;
// the other files are there and empty, so that a load reads them all.
qint64 WriteRepeated(const QDir &dir, const QByteArray &piece, qint64 size, qint64 rowsInPiece)
{
    QFile file(dir.filePath(MainBookColumns().front().fileName));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    qint64 rows = 0;
    for (qint64 written = 0; written < size; written += piece.size()) {
        file.write(piece);
        rows += rowsInPiece;
    }
    for (size_t k = 1; k < MainBookColumns().size(); ++k) {
        QFile empty(dir.filePath(MainBookColumns()[k].fileName));
        empty.open(QIODevice::WriteOnly);
    }
    return rows;
}

const Case kCases[] = {
    {"ordinary_200MB", &MainBookColumns(),
     [](const QDir &dir) {
         const QStringList values = SampleColumn(0, 100000);
         return WriteRepeated(dir, EncodeColumn(values), 200 * kMiB, values.size());
     }},
    {"cr_only_100MB", &MainBookColumns(),
     [](const QDir &dir) { return WriteRepeated(dir, QByteArray(kMiB, '\r'), 100 * kMiB, kMiB); }, false},
    {"one_line_50MB", &MainBookColumns(),
     [](const QDir &dir) {
         QByteArray line = "\"";
         const QByteArray piece = EncodeColumn(QStringList{QStringLiteral("山田太郎 user@example.jp ")}).sliced(1);
         while (line.size() < 50 * kMiB)
             line += piece.first(piece.size() - 3);
         line += "\"\r\n";
         return WriteRepeated(dir, line, line.size(), 1);
     }},
    {"empty_rows_50MB", &MainBookColumns(),
     [](const QDir &dir) {
         QByteArray piece;
         for (int i = 0; i < 1 << 18; ++i)
             piece += "\"\"\r\n";
         return WriteRepeated(dir, piece, 50 * kMiB, 1 << 18);
     }},
    {"second_12x200000", &SecondStageColumns(),
     [](const QDir &dir) {
         WriteSampleBook(dir, SecondStageColumns(), 200000);
         return qint64(12) * 200000;
     }},
};

// Starts the peak afresh at what the process holds now.
void ResetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

QByteArray ReadWhole(const QString &path)
{
    sys::File in;
    QByteArray bytes;
    if (sys::OpenRegular(path, in) == 0)
        sys::ReadAll(in, bytes);
    return bytes;
}

bool RunTool(const QStringList &arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const bool ok = bookcli::RunBookCli(QStringList{QStringLiteral("orinote-book")} + arguments, out, err) == 0;
    if (!ok && !err.data().isEmpty())
        std::fprintf(stderr, "%s\n", err.data().constData());
    return ok;
}

QString BookId(const Case &c)
{
    return c.columns == &MainBookColumns() ? QStringLiteral("main") : QStringLiteral("second");
}

// One step in this process: prints its time in ms and its peak growth in bytes.
int RunStep(const Case &c, const QString &step, const QDir &dir)
{
    QStringList paths;
    for (const BookColumn &column : *c.columns)
        paths << dir.filePath(column.fileName);
    Book book(*c.columns, dir);
    // What the pass out of UTF-16 starts from, as a save starts from a loaded book.
    std::vector<QByteArray> texts;
    if (step == u"iconv-out") {
        for (const QString &path : paths)
            texts.push_back(IconvPass("UTF-16LE", "CP932", ReadWhole(path), QFileInfo(path).size() * 2));
    }
    if (step == u"save") {
        book.load();
        // A row registered, so that the save has something to write.
        book.appendRow(QStringList(book.columnCount(), QStringLiteral("added")));
    }
    ResetPeak();
    const long before = StatusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (step == u"iconv-in") {
        for (const QString &path : paths) {
            const QByteArray bytes = ReadWhole(path);
            ok = ok && IconvPass("UTF-16LE", "CP932", bytes, bytes.size() * 2).size() >= 0;
        }
    } else if (step == u"iconv-out") {
        for (qsizetype k = 0; k < paths.size(); ++k) {
            const QByteArray &text = texts[static_cast<size_t>(k)];
            const QString path = paths[k] + QStringLiteral(".iconv");
            ok = ok && sys::WriteFileSynced(path, sys::kDefaultMode, IconvPass("CP932", "UTF-16LE", text, text.size())) == 0;
            sys::Remove(path);
        }
    } else if (step == u"iconv-csv") {
        const QByteArray bytes = ReadWhole(dir.filePath(QStringLiteral("export.csv")));
        ok = IconvPass("UTF-16LE", "UTF-8", bytes, bytes.size() * 2).size() >= 0;
    } else if (step == u"load") {
        ok = book.load().stoppedBy == ReadStatus::Complete;
    } else if (step == u"save") {
        ok = !book.save().has_value();
    } else if (step == u"check") {
        RunTool({"--dir", dir.path(), "check", "--book", BookId(c)});
    } else if (step == u"export") {
        ok = RunTool({"--dir", dir.path(), "export", "--book", BookId(c), "-o",
                      dir.filePath(QStringLiteral("export.csv"))});
    }
    QTemporaryDir target;
    if (step == u"import")
        ok = RunTool({"--dir", target.path(), "import", dir.filePath(QStringLiteral("export.csv")), "--book",
                      BookId(c)});
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double growth = static_cast<double>(StatusKiB("VmHWM:") - before) * 1024.0;
    // An import's target is of the book it made.
    qint64 bytes = 0, rows = 0;
    if (step == u"import") {
        for (const BookColumn &column : *c.columns) {
            const QString path = QDir(target.path()).filePath(column.fileName);
            bytes += QFileInfo(path).size();
            if (const auto size = MeasureColumnFile(path))
                rows += size->values;
        }
    }
    std::printf("%.3f %.0f %d %lld %lld\n", ms, growth, ok ? 1 : 0, static_cast<long long>(bytes),
                static_cast<long long>(rows));
    return 0;
}

struct Figures {
    double ms = 0;
    double peak = 0;  // bytes
    bool ok = false;
    long long bytes = 0, rows = 0;  // of the book an import made
};

Figures RunChild(int index, const char *step, const QString &dir)
{
    std::fflush(stdout);
    int pipes[2];
    if (pipe(pipes) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipes[1], 1);
        close(pipes[0]);
        const std::string dirText = dir.toStdString(), indexText = std::to_string(index);
        execl("/proc/self/exe", "orinote_shapes_bench", "--step", indexText.c_str(), step, dirText.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipes[1]);
    char out[256] = {};
    qsizetype got = 0;
    for (ssize_t n; (n = read(pipes[0], out + got, sizeof out - 1 - got)) > 0;)
        got += n;
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures f;
    int ok = 0;
    if (std::sscanf(out, "%lf %lf %d %lld %lld", &f.ms, &f.peak, &ok, &f.bytes, &f.rows) == 5)
        f.ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

void RunCase(int index)
{
    const Case &c = kCases[index];
    QTemporaryDir dir;
    const qint64 rows = c.write(QDir(dir.path()));
    qint64 bytes = 0;
    for (const BookColumn &column : *c.columns)
        bytes += QFileInfo(dir.filePath(column.fileName)).size();
    qint64 text = 0;
    for (const BookColumn &column : *c.columns) {
        if (const auto size = MeasureColumnFile(dir.filePath(column.fileName)))
            text += 2 * size->units;
    }
    const double target = 2.0 * static_cast<double>(bytes) + 16.0 * static_cast<double>(rows);
    const double mb = static_cast<double>(kMiB);
    std::printf("\n%s: %.1f MiB in the files, %lld rows; memory target 2 x bytes + 16 x rows = %.1f MiB\n", c.name,
                static_cast<double>(bytes) / mb, static_cast<long long>(rows), target / mb);
    std::printf("  %-10s %10s %8s %10s %8s %8s %8s\n", "step", "ms", "x iconv", "peak MiB", "x bytes", "x iconv",
                "target");
    const Figures in = RunChild(index, "iconv-in", dir.path());
    const Figures out = RunChild(index, "iconv-out", dir.path());
    const auto print = [&](const char *step, const Figures &f, const Figures &iconv, bool targeted,
                           double stepTarget = 0) {
        if (stepTarget == 0)
            stepTarget = target;
        std::printf("  %-10s %10.1f %8.2f %10.1f %8.2f %8.2f %8s%s\n", step, f.ms, iconv.ms > 0 ? f.ms / iconv.ms : 0.0,
                    f.peak / mb, f.peak / static_cast<double>(bytes), iconv.peak > 0 ? f.peak / iconv.peak : 0.0,
                    !targeted ? "" : f.peak <= stepTarget ? "ok" : "OVER", f.ok ? "" : "  (failed)");
    };
    print("iconv-in", in, in, false);
    print("iconv-out", out, out, false);
    print("load", RunChild(index, "load", dir.path()), in, true);
    print("check", RunChild(index, "check", dir.path()), in, true);
    if (!c.tools) {
        std::printf("  export, import: not run for this case\n");
        print("save", RunChild(index, "save", dir.path()), out, false);
        return;
    }
    const Figures exported = RunChild(index, "export", dir.path());
    print("export", exported, in, true);
    // An import reads a CSV and writes the book: against iconv reading the
    // one and writing the other.
    Figures csv = RunChild(index, "iconv-csv", dir.path());
    std::printf("  (export.csv: %.1f MiB; iconv UTF-8 to UTF-16 of it: %.1f ms, then iconv-out)\n",
                static_cast<double>(QFileInfo(dir.filePath(QStringLiteral("export.csv"))).size()) / mb, csv.ms);
    csv.ms += out.ms;
    csv.peak = std::max(csv.peak, out.peak);
    const Figures imported = RunChild(index, "import", dir.path());
    const double importTarget = 2.0 * static_cast<double>(imported.bytes) + 16.0 * static_cast<double>(imported.rows);
    print("import", imported, csv, true, importTarget);
    std::printf("  (the imported book: %.1f MiB, %lld rows; its target %.1f MiB)\n",
                static_cast<double>(imported.bytes) / mb, imported.rows, importTarget / mb);
    // Last, as it changes the book.
    print("save", RunChild(index, "save", dir.path()), out, false);
    std::printf("  export's peak against the book's text in UTF-16 (%.1f MiB): %.2f (target <= 1.5)\n",
                static_cast<double>(text) / mb, exported.peak / static_cast<double>(text));
}

}  // namespace
}  // namespace orinote::bench

int main(int argc, char **argv)
{
    using namespace orinote::bench;
    // Writes a case's book into an existing folder, for a profiler to run a step on.
    if (argc == 4 && std::string(argv[1]) == "--write") {
        for (const Case &c : kCases) {
            if (std::string(argv[2]) == c.name)
                c.write(QDir(QString::fromLocal8Bit(argv[3])));
        }
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--step")
        return RunStep(kCases[std::stoi(argv[2])], QString::fromLatin1(argv[3]), QDir(QString::fromLocal8Bit(argv[4])));
    std::printf("Peak memory is the growth of a fresh process over the step; x iconv compares with an iconv\n"
                "pass over the same bytes: into UTF-16 for load, check and export, out of it with a synced\n"
                "write for save, and of the exported CSV for import. Save's peak is over the loaded book.\n");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
        if (argc == 2 && std::string(argv[1]) != kCases[i].name)
            continue;
        RunCase(i);
    }
    return 0;
}
