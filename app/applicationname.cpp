/*
 * Links the program's windows to its desktop menu entry by file name.
 */
#include "applicationname.h"

#include <QGuiApplication>

namespace orinote {

void NameApplication()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("orinote"));
}

}  // namespace orinote
