// Changes a big book through every kind of change, over and over, in a child
// process, and kills it with SIGKILL at random moments; after every kill the
// book must be wholly the book before or after the change that was running,
// never a mix, every kept version must still match its manifest, and
// recovery must leave nothing behind. Not a test: a tool to run for a few
// hundred kills.
//
//   orinote_save_kill_soak [kills] [rows]     (defaults: 300 kills, 50000 rows)
//
// The round, from book A: save B, Erase (E), restore (B), save A, import one
// row with orinote-book (I), restore (A).
#include "book.h"
#include "bookfiles.h"
#include "booktables.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ORINOTE_BOOK_PROGRAM
#define ORINOTE_BOOK_PROGRAM "orinote-book"
#endif

namespace orinote::soak {
namespace {

const ColumnTable &Columns()
{
    return MainBookColumns();
}

QString Value(char version, int row, int column)
{
    return QStringLiteral("%1 行%2 列%3 山田太郎").arg(QChar::fromLatin1(version)).arg(row).arg(column);
}

// Version A and version B differ in every value and in their row count.
std::unique_ptr<Book> Version(const QDir &dir, char version, int rows)
{
    auto book = std::make_unique<Book>(Columns(), dir);
    const int count = version == 'A' ? rows : rows + 1;
    for (int i = 0; i < count; ++i) {
        QStringList row;
        for (int k = 0; k < book->columnCount(); ++k)
            row << Value(version, i, k);
        book->appendRow(row);
    }
    return book;
}

// 'A', 'B', 'E' (B erased) or 'I' (A and the imported row) when the files
// hold that book whole, 'M' for anything else.
char WhatTheFolderHolds(const QDir &dir, int rows)
{
    Book book(Columns(), dir);
    const LoadOutcome outcome = book.load();
    if (outcome.unrecovered)
        return 'M';
    char version = '?';
    int expected = 0;
    if (outcome.columnsRead == 0 && !QFile::exists(dir.filePath(Columns().front().fileName))) {
        // Erased: the other files still hold B.
        version = 'E';
    }
    if (version == 'E') {
        for (int k = 1; k < book.columnCount(); ++k) {
            QFile file(dir.filePath(Columns()[static_cast<size_t>(k)].fileName));
            if (!file.open(QIODevice::ReadOnly) || file.readAll().count("\r\n") != rows + 1)
                return 'M';
        }
        return 'E';
    }
    if (outcome.columnsRead != book.columnCount())
        return 'M';
    const QStringList first = book.values(0);
    version = first.isEmpty() ? '?' : first.front().front().toLatin1();
    const bool imported = version == 'A' && first.size() == rows + 1;
    expected = version == 'A' && !imported ? rows : rows + 1;
    for (int k = 0; k < book.columnCount(); ++k) {
        const QStringList values = book.values(k);
        if (values.size() != expected)
            return 'M';
        for (int i = 0; i < rows; i += 997) {
            if (values[i] != Value(version, i, k))
                return 'M';
        }
        if (imported && values.back() != QStringLiteral("imported %1").arg(k))
            return 'M';
        if (!imported && values.back().front().toLatin1() != version)
            return 'M';
    }
    return imported ? 'I' : version;
}

int Leftovers(const QDir &dir)
{
    int found = 0;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        found += name.endsWith(QStringLiteral(".orinote-new")) || name.endsWith(QStringLiteral(".commit")) ||
                 name.endsWith(QStringLiteral(".new")) || name.endsWith(QStringLiteral(".gone"));
    }
    return found;
}

bool HistoryIsWhole(const QDir &dir)
{
    const BookFiles files(Columns(), dir);
    for (const KeptVersion &version : files.versions()) {
        if (files.store().verify(version) != 0)
            return false;
    }
    return true;
}

bool Import(const QDir &dir, const QString &csv)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray file = QFile::encodeName(csv);
        // Its report of every import would drown the soak's own.
        const int log = ::open(QFile::encodeName(csv + QStringLiteral(".log")).constData(),
                               O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(log, STDOUT_FILENO);
        ::execl(ORINOTE_BOOK_PROGRAM, "orinote-book", "--dir", folder.constData(), "import", "--book", "main",
                file.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each change reports the book it aims for when it starts and when it ends.
[[noreturn]] void ChangeForever(const QDir &dir, Book &a, Book &b, const QString &csv, int report)
{
    const BookFiles files(Columns(), dir);
    const auto step = [&](char target, const std::function<bool()> &change) {
        const char done = static_cast<char>(target + ('a' - 'A'));
        if (::write(report, &target, 1) != 1 || !change() || ::write(report, &done, 1) != 1)
            ::_exit(3);
    };
    for (;;) {
        step('B', [&] { return !b.save(); });
        step('E', [&] { return !b.erase(); });
        step('B', [&] { return !files.restore(0); });
        step('A', [&] { return !a.save(); });
        step('I', [&] { return Import(dir, csv); });
        step('A', [&] { return !files.restore(0); });
    }
}

}  // namespace
}  // namespace orinote::soak

int main(int argc, char **argv)
{
    using namespace orinote;
    using namespace orinote::soak;
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 50000;
    QTemporaryDir temp;
    const QDir dir(QDir(temp.path()).filePath(QStringLiteral("book")));
    QDir(temp.path()).mkpath(QStringLiteral("book"));
    const QString csv = QDir(temp.path()).filePath(QStringLiteral("import.csv"));
    {
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        QStringList row;
        for (int k = 0; k < static_cast<int>(Columns().size()); ++k)
            row << QStringLiteral("imported %1").arg(k);
        file.write(row.join(u',').toUtf8() + "\r\n");
    }
    auto a = Version(dir, 'A', rows);
    auto b = Version(dir, 'B', rows);

    QElapsedTimer clock;
    clock.start();
    if (a->save())
        return 2;
    const qint64 saveMs = std::max<qint64>(1, clock.elapsed());
    std::printf("book of %d columns x %d rows, one save %lld ms; %d kills over save, Erase, restore and import\n",
                a->columnCount(), rows, static_cast<long long>(saveMs), kills);

    std::mt19937 random(20261213);
    // A round is six changes; kill anywhere in it.
    std::uniform_int_distribution<qint64> when(0, 6 * saveMs * 1000);
    std::map<char, int> whole;
    int mixed = 0, unexpected = 0, pending = 0, leftoversAfter = 0, brokenHistory = 0, versionsSeen = 0;
    clock.restart();
    for (int i = 0; i < kills; ++i) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return 2;
        const pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);  // so that an import it started dies with it
            ::close(pipeFds[0]);
            ChangeForever(dir, *a, *b, csv, pipeFds[1]);
        }
        ::setpgid(child, child);
        ::close(pipeFds[1]);
        ::usleep(static_cast<useconds_t>(when(random)));
        ::kill(-child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // What the child got to: the last change it started, and the last it ended.
        char events[4096];
        char lastStarted = 'A', lastDone = 'A';
        for (ssize_t n; (n = ::read(pipeFds[0], events, sizeof events)) > 0;) {
            for (ssize_t j = 0; j < n; ++j) {
                if (events[j] >= 'A' && events[j] <= 'Z')
                    lastStarted = events[j];
                else
                    lastDone = static_cast<char>(events[j] - ('a' - 'A'));
            }
        }
        ::close(pipeFds[0]);
        // An import killed after its own fork may still be ending.
        while (::waitpid(-child, nullptr, 0) > 0) {
        }

        pending += HasUnfinishedSave(Columns(), dir);
        const char holds = WhatTheFolderHolds(dir, rows);
        leftoversAfter += Leftovers(dir);
        brokenHistory += !HistoryIsWhole(dir);
        versionsSeen = std::max(versionsSeen, static_cast<int>(BookFiles(Columns(), dir).versions().size()));
        if (holds == 'M') {
            ++mixed;
        } else {
            ++whole[holds];
            unexpected += holds != lastStarted && holds != lastDone;
        }
        // Start the next round from a whole book A.
        if (holds != 'A' && a->save())
            return 2;
    }
    std::printf("after %d kills in %.1f s: whole A %d, B %d, erased %d, imported %d; mixed %d, "
                "not a book being changed %d\n",
                kills, static_cast<double>(clock.elapsed()) / 1000.0, whole['A'], whole['B'], whole['E'], whole['I'],
                mixed, unexpected);
    std::printf("kills that left an unfinished change for recovery: %d; leftovers after recovery: %d; "
                "versions not matching their manifest: %d; most versions kept: %d\n",
                pending, leftoversAfter, brokenHistory, versionsSeen);
    return mixed == 0 && unexpected == 0 && leftoversAfter == 0 && brokenHistory == 0 ? 0 : 1;
}
