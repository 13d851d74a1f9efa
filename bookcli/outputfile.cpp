#include "outputfile.h"

#include "sysfile.h"

#include <QFileInfo>

namespace orinote::bookcli {

int WriteFileWhole(const QString &path, QByteArrayView bytes)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString staged = folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".orinote-book-new");
    int error = sys::WriteFileSynced(staged, sys::kDefaultMode, bytes);
    if (error == 0)
        error = sys::Rename(staged, path);
    if (error != 0) {
        sys::Remove(staged);
        return error;
    }
    return sys::SyncFolder(folder);
}

}  // namespace orinote::bookcli
