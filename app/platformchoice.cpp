/*
 * Picks xcb only when both a Wayland and an X display exist and the user named no platform. The
 * choice is written to QT_QPA_PLATFORM.
 */
#include "platformchoice.h"

#include <QtGlobal>

namespace orinote {

QByteArray PreferredPlatform(const QByteArray &qpaPlatform, const QByteArray &waylandDisplay,
                             const QByteArray &display)
{
    // Any one of these conditions leaves Qt's own choice. For example, WAYLAND_DISPLAY set with
    // DISPLAY empty gives an empty result.
    if (!qpaPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void ChoosePlatform()
{
    const QByteArray platform = PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                  qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace orinote
