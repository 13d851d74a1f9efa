// Saves a big book through the engine over and over in a child process and
// kills it with SIGKILL at random moments; after every kill the book must be
// wholly one of the two versions being saved, never a mix, and recovery must
// leave nothing behind. Not a test: a tool to run for a few hundred kills.
//
//   orinote_save_kill_soak [kills] [rows]     (defaults: 300 kills, 50000 rows)
#include "book.h"
#include "bookfiles.h"
#include "booktables.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orinote::soak {
namespace {

const ColumnTable &Columns()
{
    return MainBookColumns();
}

// Version A and version B differ in every value and in their row count.
std::unique_ptr<Book> Version(const QDir &dir, char version, int rows)
{
    auto book = std::make_unique<Book>(Columns(), dir);
    const int count = version == 'A' ? rows : rows + 1;
    for (int i = 0; i < count; ++i) {
        QStringList row;
        for (int k = 0; k < book->columnCount(); ++k)
            row << QStringLiteral("%1 行%2 列%3 山田太郎").arg(QChar::fromLatin1(version)).arg(i).arg(k);
        book->appendRow(row);
    }
    return book;
}

// 'A' or 'B' when the files hold that version whole, 'M' for a mix.
char WhatTheFolderHolds(const QDir &dir, int rows)
{
    Book book(Columns(), dir);
    const LoadOutcome outcome = book.load();
    if (outcome.unrecovered || outcome.columnsRead != book.columnCount())
        return 'M';
    const QStringList first = book.values(0);
    const char version = first.isEmpty() ? '?' : first.front().front().toLatin1();
    const int expected = version == 'A' ? rows : rows + 1;
    for (int k = 0; k < book.columnCount(); ++k) {
        const QStringList values = book.values(k);
        if (values.size() != expected)
            return 'M';
        for (int i = 0; i < values.size(); i += 997) {
            if (values[i] != QStringLiteral("%1 行%2 列%3 山田太郎").arg(QChar::fromLatin1(version)).arg(i).arg(k))
                return 'M';
        }
        if (values.back().front().toLatin1() != version)
            return 'M';
    }
    return version;
}

int Leftovers(const QDir &dir)
{
    int found = 0;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        found += name.endsWith(QStringLiteral(".orinote-new")) || name.endsWith(QStringLiteral(".commit"));
    }
    return found;
}

[[noreturn]] void SaveForever(Book &a, Book &b, int report)
{
    for (;;) {
        // B first: every round starts from a folder holding A.
        for (const auto &[book, name] : {std::pair<Book *, char>{&b, 'B'}, {&a, 'A'}}) {
            const char started = name;
            const char done = static_cast<char>(name + ('a' - 'A'));
            if (::write(report, &started, 1) != 1 || book->save() || ::write(report, &done, 1) != 1)
                ::_exit(3);
        }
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
    const QDir dir(temp.path());
    auto a = Version(dir, 'A', rows);
    auto b = Version(dir, 'B', rows);

    QElapsedTimer clock;
    clock.start();
    if (a->save())
        return 2;
    const qint64 saveMs = std::max<qint64>(1, clock.elapsed());
    std::printf("book of %d columns x %d rows, one save %lld ms; %d kills\n", a->columnCount(), rows,
                static_cast<long long>(saveMs), kills);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<qint64> when(0, 2 * saveMs * 1000);
    int whole[2] = {0, 0}, mixed = 0, unexpected = 0, pending = 0, leftoversAfter = 0;
    clock.restart();
    for (int i = 0; i < kills; ++i) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return 2;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveForever(*a, *b, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        ::usleep(static_cast<useconds_t>(when(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // What the child got to: the last save it started, and whether it ended.
        char events[4096];
        char lastStarted = 'A', lastDone = 'A';
        for (ssize_t n; (n = ::read(pipeFds[0], events, sizeof events)) > 0;) {
            for (ssize_t j = 0; j < n; ++j) {
                if (events[j] == 'A' || events[j] == 'B')
                    lastStarted = events[j];
                else
                    lastDone = static_cast<char>(events[j] - ('a' - 'A'));
            }
        }
        ::close(pipeFds[0]);

        pending += HasUnfinishedSave(Columns(), dir);
        const char holds = WhatTheFolderHolds(dir, rows);
        leftoversAfter += Leftovers(dir);
        if (holds == 'M') {
            ++mixed;
        } else {
            ++whole[holds - 'A'];
            unexpected += holds != lastStarted && holds != lastDone;
        }
        // Start the next round from a whole version A.
        if (holds != 'A' && a->save())
            return 2;
    }
    std::printf("after %d kills in %.1f s: whole A %d, whole B %d, mixed %d, not a version being saved %d\n",
                kills, static_cast<double>(clock.elapsed()) / 1000.0, whole[0], whole[1], mixed, unexpected);
    std::printf("kills that left an unfinished save for recovery: %d; leftovers after recovery: %d\n", pending,
                leftoversAfter);
    return mixed == 0 && unexpected == 0 && leftoversAfter == 0 ? 0 : 1;
}
