#pragma once

#include <QByteArray>

namespace orinote {

// Which Qt platform plugin the program asks for, from its environment.
// On a Wayland desktop that also offers X (XWayland), X is preferred: only
// there can the program centre its windows and keep the splash out of the
// taskbar. A platform the user names in QT_QPA_PLATFORM always wins.
// Returns an empty array where Qt's own choice stands.
QByteArray PreferredPlatform(const QByteArray &qpaPlatform, const QByteArray &waylandDisplay,
                             const QByteArray &display);

// Applies PreferredPlatform to this process. Call before the application
// object is made.
void ChoosePlatform();

}  // namespace orinote
