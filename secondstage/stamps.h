#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace orinote {

// The stamps stored with every SecondStage row. The forms are fixed rather than
// taken from the locale: a short date without its century would make stored
// stamps ambiguous, and the files must read the same on every machine.
QString DateText(QDate date);  // 2001/07/07
QString TimeText(QTime time);  // 9:05:03

}  // namespace orinote
