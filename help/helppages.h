#pragma once

#include <QString>
#include <QStringList>

namespace orinote {

// The texts the help window's page box can show.
enum class HelpPage { Initial, Usage1, Usage2, Maker };

// The page's lines, without line ends.
QStringList HelpPageLines(HelpPage page);

// The page as the box receives it: every line, the last included, ends in CR LF.
QString HelpPageText(HelpPage page);

}  // namespace orinote
