#pragma once

#include "book.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <functional>

namespace orinote::bookcli {

// A text value as vCard 4.0 writes it: backslash, comma, semicolon and line
// breaks escaped.
QString EscapeVCardText(QStringView value);

// One content line in UTF-8, folded so that no line exceeds 75 octets and no
// UTF-8 sequence is cut, each line ending in CR LF.
QByteArray FoldVCardLine(const QByteArray &line);

// The UIDs of a book's rows, in order. A UID comes from the row's values, so
// it stays the same in every export while the row does, whatever happens to
// the rows around it; equal rows are told apart by their order among
// themselves.
class CardIds {
public:
    QString next(const QStringList &row);

private:
    QHash<QUuid, int> seen_;
};

// The card of one main-book row: name, two e-mails, URL, three free fields.
QByteArray VCardOf(const QStringList &row, const QString &uid);

// Hands each row's UID and card to take, in order, until take returns false.
bool ForEachVCard(const Book &book, const std::function<bool(const QString &uid, const QByteArray &card)> &take);

// One card per row of the main book, in UTF-8.
bool WriteVCards(const Book &book, QIODevice &device);

}  // namespace orinote::bookcli
