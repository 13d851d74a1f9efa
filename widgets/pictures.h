#pragma once

#include <QIcon>
#include <QPixmap>

namespace orinote {

// The bar-button pictures; a caption shows the same picture in every window.
enum class BarPicture { Load, Register, Save, Erase, Clear, Help, Exit, Second };

QIcon BarIcon(BarPicture picture);
QIcon AppIcon();         // three networked computers
QIcon HelpWindowIcon();  // speech balloon with a question mark
QPixmap KeyboardPicture();  // 229 x 238, white is transparent
QPixmap SplashPicture();    // 320 x 300

}  // namespace orinote
