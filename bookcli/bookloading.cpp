#include "bookloading.h"

#include "bookfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <tuple>
#include <vector>

namespace orinote::bookcli {
namespace {

// What a finished load or read left in the book.
LoadedBook Judge(const Book &book, const LoadOutcome &outcome)
{
    LoadedBook loaded;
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

std::vector<FileStamp> Stamps(const Book &book)
{
    std::vector<FileStamp> stamps;
    for (int k = 0; k < book.columnCount(); ++k) {
        const QFileInfo info(book.filePath(k));
        stamps.emplace_back(info.exists(), info.size(), info.lastModified(), info.metadataChangeTime());
    }
    return stamps;
}

}  // namespace

LoadedBook LoadBook(Book &book)
{
    return Judge(book, book.load());
}

LoadedBook ReadStoredBook(Book &book)
{
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(200);
        const BookFiles files = book.files();
        if (files.hasUnfinishedSave())
            continue;
        const std::vector<FileStamp> before = Stamps(book);
        const LoadOutcome outcome = book.readFiles();
        if (files.hasUnfinishedSave() || Stamps(book) != before)
            continue;
        return Judge(book, outcome);
    }
    LoadedBook busy;
    busy.state = BookState::Unreadable;
    busy.problems << QStringLiteral("保存の途中のファイルがあるので、読めませんでした。ほかのオリノートが保存している"
                                    "ところなら少し待ってから、もう一度実行してください。");
    return busy;
}

}  // namespace orinote::bookcli
