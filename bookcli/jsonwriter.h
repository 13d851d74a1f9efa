#pragma once

#include "book.h"
#include "textsink.h"

#include <QString>
#include <QStringView>

namespace orinote::bookcli {

// value as a JSON string, quotes included, appended to out.
void AppendJsonString(QString &out, QStringView value);

// An array of one object per row, keyed by the column headings in the
// columns' order, written row by row so that only the book itself is ever
// held whole.
bool WriteJson(const Book &book, TextSink &sink);

}  // namespace orinote::bookcli
