/*
 * Turns what reading a book's column files left into a LoadedBook: a state, Japanese problem
 * sentences, missing columns and notes. LoadBook judges the outcome of the book's own load.
 * ReadEveryColumn finds the committed file paths, reads them through ReadAt, and compares file
 * stamps taken before and after, so that a save overlapping the read is caught; it tries up to
 * five times, 200 ms apart. A program holding the folder first recovers an unfinished save; any
 * other only notes one.
 */
#include "bookloading.h"

#include "bookfiles.h"
#include "committedfiles.h"
#include "memoryfit.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <tuple>
#include <vector>

namespace orinote::bookcli {
namespace {

QString TooLargeProblem(const QString &fileName, qint64 bytes)
{
    return QStringLiteral("「%1」（%2）は大きすぎて読み込めません。このコンピューターで使えるメモリーに収まりません。")
        .arg(fileName, SizeText(bytes));
}

// What a finished load or read left in the book.
LoadedBook Judge(const Book &book, const LoadOutcome &outcome)
{
    // The checks run in order (too large, unrecovered save, stopped read, unequal row counts), and
    // the first that applies decides the state.
    LoadedBook loaded;
    if (outcome.tooLarge) {
        loaded.state = BookState::Unreadable;
        loaded.problems << TooLargeProblem(outcome.tooLarge->fileName, outcome.tooLarge->bytes);
        return loaded;
    }
    if (outcome.unrecovered) {
        loaded.state = BookState::Unreadable;
        loaded.problems << QStringLiteral("やりかけの保存を片付けられません (「%1」: %2)。")
                               .arg(outcome.unrecovered->fileName, outcome.unrecovered->reason);
        return loaded;
    }
    if (outcome.stoppedBy != ReadStatus::Complete) {
        // A read that failed stops after its column; one that could not open, at it.
        const int column = outcome.stoppedBy == ReadStatus::Failed ? outcome.columnsRead - 1 : outcome.columnsRead;
        const QString name = book.column(column).fileName;
        const bool exists = QFileInfo::exists(book.filePath(column));
        // Only a first file that does not exist means a new or erased book; one that exists but
        // will not open is Unreadable below.
        if (outcome.stoppedBy == ReadStatus::NotOpened && column == 0 && !exists) {
            loaded.state = BookState::Absent;
            return loaded;
        }
        // Without its first column a book has no rows at all.
        loaded.state = column == 0 && outcome.stoppedBy == ReadStatus::NotOpened ? BookState::Unreadable
                                                                                  : BookState::Damaged;
        if (outcome.stoppedBy == ReadStatus::Failed)
            loaded.problems << QStringLiteral("「%1」を最後まで読めませんでした。").arg(name);
        else if (exists)
            loaded.problems << QStringLiteral("「%1」を開けません。").arg(name);
        else
            loaded.problems << QStringLiteral("「%1」がありません。").arg(name);
        return loaded;
    }
    // The first column's row count is the reference; when every column matches it, the state stays
    // Whole.
    const qsizetype rows = book.model(0)->size();
    QStringList differing;
    for (int k = 1; k < book.columnCount(); ++k) {
        if (book.model(k)->size() != rows)
            differing << QStringLiteral("「%1」は %2 行").arg(book.column(k).fileName).arg(book.model(k)->size());
    }
    if (!differing.isEmpty()) {
        loaded.state = BookState::Damaged;
        loaded.problems << QStringLiteral("列の行数がそろっていません: 「%1」は %2 行、%3。")
                               .arg(book.column(0).fileName)
                               .arg(rows)
                               .arg(differing.join(QStringLiteral("、")));
    }
    return loaded;
}

// A save replaces files by renaming new ones over them, which changes what
// these show.
using FileStamp = std::tuple<bool, qint64, QDateTime, QDateTime>;

// A path that does not exist still gets a stamp, so a file that appears or disappears between two
// calls also counts as a change.
std::vector<FileStamp> Stamps(const QStringList &paths)
{
    std::vector<FileStamp> stamps;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        stamps.emplace_back(info.exists(), info.size(), info.lastModified(), info.metadataChangeTime());
    }
    return stamps;
}

// Every file a save in progress touches.
QStringList WatchedPaths(const Book &book, const CommittedFiles &committed)
{
    // The save record comes first, then each column's file and its new-version path; a save that
    // writes any of them changes a stamp.
    QStringList paths{committed.recordPath};
    for (int k = 0; k < book.columnCount(); ++k)
        paths << book.filePath(k) << NewVersionPath(ColumnDestination(book.filePath(k)));
    return paths;
}

// paths holds one entry per column, an empty one meaning the commit has no file for that column.
// Memory is checked for all of them before any column is cleared, so a book too large to load
// leaves the models as they were.
LoadedBook ReadAt(Book &book, const std::vector<QString> &paths)
{
    LoadedBook loaded;
    QStringList existing;
    for (const QString &path : paths)
        existing << path;
    const MemoryFit fit = CheckMemoryFit(existing);
    if (fit.tooLarge) {
        loaded.state = BookState::Unreadable;
        loaded.problems << TooLargeProblem(book.column(*fit.tooLarge).fileName, fit.tooLargeBytes);
        return loaded;
    }
    std::vector<bool> present(paths.size(), false);
    for (int k = 0; k < book.columnCount(); ++k) {
        book.model(k)->clear();
        const QString &path = paths.at(static_cast<size_t>(k));
        const QString name = book.column(k).fileName;
        // A column without a committed file stays empty and counts as missing.
        if (path.isEmpty()) {
            loaded.missing.push_back(k);
            continue;
        }
        const ReadStatus status = book.readColumn(k, path, fit.sizes.at(static_cast<size_t>(k)));
        // An existing file that will not open is a problem; one that vanished counts as missing.
        if (status == ReadStatus::NotOpened) {
            if (QFileInfo::exists(path))
                loaded.problems << QStringLiteral("「%1」を開けません。").arg(name);
            else
                loaded.missing.push_back(k);
            continue;
        }
        // A column whose file opened counts as present even when its read stopped partway; only
        // present columns take part in the row-count comparison below.
        present[static_cast<size_t>(k)] = true;
        if (status == ReadStatus::Failed)
            loaded.problems << QStringLiteral("「%1」を最後まで読めませんでした。").arg(name);
    }

    // No first file: a new book, or one that was erased (Erase removes that
    // file alone); either way it has no rows.
    if (!loaded.missing.empty() && loaded.missing.front() == 0) {
        // Absent reports no missing columns, so the list is emptied.
        loaded.missing.clear();
        loaded.state = BookState::Absent;
        return loaded;
    }
    // Reaching here without a present first column means its file exists but would not open.
    if (!present.front()) {
        // A first file that cannot be read leaves no rows at all.
        loaded.state = BookState::Unreadable;
        return loaded;
    }
    const qsizetype rows = book.model(0)->size();
    QStringList differing;
    for (int k = 1; k < book.columnCount(); ++k) {
        // For example, with 10 rows in the first column, an absent column is skipped, and one
        // holding 8 rows adds "「name」は 8 行".
        if (present[static_cast<size_t>(k)] && book.model(k)->size() != rows)
            differing << QStringLiteral("「%1」は %2 行").arg(book.column(k).fileName).arg(book.model(k)->size());
    }
    if (!differing.isEmpty())
        loaded.problems << QStringLiteral("列の行数がそろっていません: 「%1」は %2 行、%3。")
                               .arg(book.column(0).fileName)
                               .arg(rows)
                               .arg(differing.join(QStringLiteral("、")));
    // Any problem or missing column turns Whole into Damaged; Absent and Unreadable were returned
    // above.
    if (!loaded.problems.isEmpty() || !loaded.missing.empty())
        loaded.state = BookState::Damaged;
    return loaded;
}

}  // namespace

LoadedBook LoadBook(Book &book)
{
    // The recovery happens inside book.load; Judge only reads its outcome.
    return Judge(book, book.load());
}

LoadedBook ReadEveryColumn(Book &book, const ColumnTable &columns, const QDir &folder, bool holdsFolder)
{
    QStringList notes;
    // Only the holder of the folder recovers; a failed recovery becomes a note, not a stop, and
    // the read goes on with the committed content.
    if (holdsFolder && book.files().hasUnfinishedSave()) {
        if (const auto error = book.files().recover())
            notes << QStringLiteral("やりかけの保存を片付けられませんでした (「%1」: %2)。確定している内容を書き出します。")
                         .arg(error->fileName, error->reason);
        else
            notes << QStringLiteral("やりかけの保存を片付けました。");
    }

    // Five attempts with a 200 ms pause before each retry wait at most 800 ms besides the reads
    // themselves.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(200);
        FileError error;
        // Looked up again on each attempt, because a save that finished in between may have
        // changed which files are committed.
        const std::optional<CommittedFiles> committed = FindCommittedFiles(columns, folder, &error);
        if (!committed) {
            LoadedBook unreadable;
            unreadable.state = BookState::Unreadable;
            unreadable.problems << QStringLiteral("保存の記録「%1」を読めません: %2").arg(error.fileName, error.reason);
            return unreadable;
        }
        const QStringList watched = WatchedPaths(book, *committed);
        const std::vector<FileStamp> before = Stamps(watched);
        LoadedBook loaded = ReadAt(book, committed->paths);
        // A changed stamp discards this read's result; the models keep its values until the next
        // ReadAt clears them.
        if (Stamps(watched) != before)
            continue;
        // A program without the folder only notes an unfinished save, and only after a read whose
        // stamps held steady.
        if (!holdsFolder && BookFiles(columns, folder).hasUnfinishedSave())
            notes << QStringLiteral("保存の途中のファイルがあります。ほかのオリノートがフォルダーを使っているので、"
                                    "確定している内容を書き出します。");
        loaded.notes = notes;
        return loaded;
    }
    // Every attempt overlapped a save.
    LoadedBook busy;
    busy.state = BookState::Unreadable;
    busy.problems << QStringLiteral("読んでいる間にファイルが何度も書き換わったので、読めませんでした。"
                                    "もう一度実行してください。");
    return busy;
}

}  // namespace orinote::bookcli
