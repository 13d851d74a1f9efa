#pragma once

#include "book.h"

#include <QByteArray>

namespace orinote::bookcli {

// An array of one object per row, keyed by the column headings, in UTF-8.
QByteArray BookJson(const Book &book);

}  // namespace orinote::bookcli
