#pragma once

#include "bookcolumn.h"

namespace orinote {

// The main window's book: name, two e-mail addresses, URL, three free fields.
const ColumnTable &MainBookColumns();

// The SecondStage book: date, time, then five title/content pairs.
const ColumnTable &SecondStageColumns();

}  // namespace orinote
