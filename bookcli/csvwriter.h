#pragma once

#include "book.h"
#include "textsink.h"

#include <QString>
#include <QStringView>

namespace orinote::bookcli {

// One CSV field as RFC 4180 wants it: quoted when it holds a comma, a double
// quote or a line break, with the quotes inside doubled. Spaces at either end
// are quoted as well, so that readers which trim unquoted fields keep them.
void AppendCsvField(QString &out, QStringView value);

// The headings, then one record per row, each ending in CR LF.
bool WriteCsv(const Book &book, TextSink &sink);

}  // namespace orinote::bookcli
