#pragma once

#include <QByteArrayView>
#include <QString>

namespace orinote::bookcli {

// Replaces the file at path by bytes only once they are all on disk: written
// and synced beside it, then renamed over it. Returns the system's error code.
int WriteFileWhole(const QString &path, QByteArrayView bytes);

}  // namespace orinote::bookcli
