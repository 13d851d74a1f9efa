#include "jsonwriter.h"

#include "bookrows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orinote::bookcli {

QByteArray BookJson(const Book &book)
{
    QJsonArray rows;
    QString shown;
    const qsizetype count = RowCount(book);
    for (qsizetype r = 0; r < count; ++r) {
        QJsonObject row;
        for (int k = 0; k < book.columnCount(); ++k)
            row.insert(book.column(k).heading, ShownCell(book, r, k, shown).toString());
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Indented);
}

}  // namespace orinote::bookcli
