#pragma once

#include <QByteArray>
#include <QString>

namespace orinote::bookcli {

// The import file as named on the command line: "-" is standard input, any
// other name a regular file (a FIFO or device given by name is refused, not
// waited on). Returns the system's error code, 0 when all was read.
int ReadImportInput(const QString &name, QByteArray &bytes);

// How messages name it.
QString ImportInputName(const QString &name);

}  // namespace orinote::bookcli
