#pragma once

#include <QLocale>

namespace orinote {

// Loads Qt's own texts (the context menus of text boxes, the buttons of
// standard dialogs) in the language of locale, from Qt's translations folder.
// Returns false when Qt has none for it; Qt's English texts stay then.
bool InstallQtTranslations(const QLocale &locale = QLocale());

}  // namespace orinote
