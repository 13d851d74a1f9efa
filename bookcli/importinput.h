#pragma once

#include <QByteArray>
#include <QString>

#include "inputtext.h"

namespace orinote::bookcli {

// The import file as named on the command line: "-" is standard input, any
// other name a regular file (a FIFO or device given by name is refused, not
// waited on). Returns the system's error code, 0 when all was read.
int ReadImportInput(const QString &name, QByteArray &bytes);

// The same, read and decoded as DecodeInput does. A regular file in UTF-8
// is read in place as it is parsed, so that it never sits in memory whole.
int ReadImportText(const QString &name, InputEncoding wanted, DecodedInput &out);

// How messages name it.
QString ImportInputName(const QString &name);

}  // namespace orinote::bookcli
