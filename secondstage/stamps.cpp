/*
 * Renders dates and times in the fixed forms stored with rows.
 */
#include "stamps.h"

namespace orinote {

QString DateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString TimeText(QTime time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

}  // namespace orinote
