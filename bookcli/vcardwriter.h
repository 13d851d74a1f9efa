#pragma once

#include "book.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

namespace orinote::bookcli {

// A text value as vCard 4.0 writes it: backslash, comma, semicolon and line
// breaks escaped.
QString EscapeVCardText(QStringView value);

// One content line in UTF-8, folded so that no line exceeds 75 octets and no
// UTF-8 sequence is cut, each line ending in CR LF.
QByteArray FoldVCardLine(const QByteArray &line);

// The card of one main-book row: name, two e-mails, URL, three free fields.
QByteArray VCardOf(const QStringList &row);

// One card per row of the main book, in UTF-8.
bool WriteVCards(const Book &book, QIODevice &device);

}  // namespace orinote::bookcli
