#include "applicationname.h"

#include <QGuiApplication>

namespace orinote {

void NameApplication()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("オリノート"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orinote"));
}

}  // namespace orinote
