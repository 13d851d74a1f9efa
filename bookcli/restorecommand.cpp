#include "restorecommand.h"

#include "bookfiles.h"
#include "folderinuse.h"
#include "folderlock.h"

#include <QFileInfo>

#include <optional>

namespace orinote::bookcli {
namespace {

qsizetype RowsIn(const QString &path)
{
    qsizetype rows = 0;
    ReadColumnFile(path, [](ColumnSize) {}, [&rows](QStringView) { ++rows; });
    return rows;
}

// Previous versions are kept file by file: a save after a load that stopped
// early keeps no previous version of the file it could not open, so the one
// there may be older. A restore whose files would not line up would make a
// book no window can show whole, so it is refused. Returns the row counts it
// would give when they differ.
QStringList MisalignedRestore(const BookDescription &book, const QDir &dir)
{
    const BookFiles files(book.columns, dir);
    QStringList counts;
    std::optional<qsizetype> first;
    bool differ = false;
    bool anyPrevious = false;
    for (int k = 0; k < static_cast<int>(book.columns.size()); ++k) {
        const QString previous = files.previousPath(k);
        anyPrevious = anyPrevious || QFileInfo::exists(previous);
        const QString path = QFileInfo::exists(previous) ? previous : files.columnPath(k);
        const qsizetype rows = RowsIn(path);
        differ = differ || (first && *first != rows);
        first = first.value_or(rows);
        counts << QStringLiteral("「%1」%2 行").arg(book.columns[static_cast<size_t>(k)].fileName).arg(rows);
    }
    return anyPrevious && differ ? counts : QStringList();
}

}  // namespace

int RunRestore(const Options &options, const Console &console)
{
    const FolderLock lock(options.dir);
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        console.complain(FolderInUseMessage(lock.folderPath()));
        return kFailure;
    }
    bool anyRestored = false;
    for (const BookDescription *book : options.books) {
        if (const auto error = RecoverBook(book->columns, options.dir)) {
            console.complain(QStringLiteral("%1: やりかけの保存を片付けられません (「%2」: %3)。ファイルは前のままです。")
                                 .arg(book->displayName, error->fileName, error->reason));
            return kFailure;
        }
        if (const QStringList counts = MisalignedRestore(*book, options.dir); !counts.isEmpty()) {
            console.complain(QStringLiteral("%1: 以前の版に戻すと列の行数がそろわなくなるので、戻しません (%2)。"
                                            "ファイルは前のままです。必要なファイルだけを %3/previous/ から"
                                            "手でコピーしてください。")
                                 .arg(book->displayName, counts.join(QStringLiteral("、")), HiddenFolderName()));
            return kFailure;
        }
        QStringList restored;
        if (const auto error = RestorePrevious(book->columns, options.dir, &restored)) {
            if (error->committed) {
                console.complain(QStringLiteral("%1: 以前の版に戻すことは確定しましたが、「%2」で最後まで終えられませんでした: %3 "
                                                "次にこのフォルダーを使うときに仕上げます。")
                                     .arg(book->displayName, error->fileName, error->reason));
            } else {
                console.complain(QStringLiteral("%1: 以前の版に戻せませんでした (「%2」: %3)。ファイルは前のままです。")
                                     .arg(book->displayName, error->fileName, error->reason));
            }
            return kFailure;
        }
        if (restored.isEmpty()) {
            console.print(QStringLiteral("%1: 戻せる以前の版はありません。").arg(book->displayName));
            continue;
        }
        anyRestored = true;
        console.print(QStringLiteral("%1: 以前の版に戻しました: %2")
                          .arg(book->displayName, restored.join(QStringLiteral("、"))));
    }
    if (!anyRestored)
        return kFailure;
    console.print(QStringLiteral("今までの版は以前の版として残しました。もう一度 restore すると元に戻ります。"));
    return kSuccess;
}

}  // namespace orinote::bookcli
