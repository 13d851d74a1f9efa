#include "bookloading.h"

#include <QFileInfo>

namespace orinote::bookcli {

LoadedBook LoadBook(Book &book)
{
    LoadedBook loaded;
    const LoadOutcome outcome = book.load();
    if (outcome.stoppedBy != ReadStatus::Complete) {
        // A read that failed stops after its column; one that could not open, at it.
        const int column = outcome.stoppedBy == ReadStatus::Failed ? outcome.columnsRead - 1 : outcome.columnsRead;
        const QString name = book.column(column).fileName;
        const bool exists = QFileInfo::exists(book.filePath(column));
        if (outcome.stoppedBy == ReadStatus::NotOpened && column == 0 && !exists) {
            loaded.state = BookState::Absent;
            return loaded;
        }
        loaded.state = BookState::Damaged;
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

}  // namespace orinote::bookcli
