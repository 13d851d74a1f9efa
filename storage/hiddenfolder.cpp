#include "hiddenfolder.h"

#include "sysfile.h"

#include <QDateTime>
#include <QFileInfo>

namespace orinote {

int CheckOwnFolder(const QString &path)
{
    sys::Kind kind = sys::Kind::Missing;
    if (const int e = sys::KindOf(path, kind))
        return e;
    return kind == sys::Kind::Folder || kind == sys::Kind::Missing ? 0 : sys::kNotOurs;
}

int MoveAside(const QDir &bookFolder, const QString &path, QStringList *notes)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".moved-") + stamp;
    for (int n = 2; sys::Exists(aside); ++n)
        aside = path + QStringLiteral(".moved-%1-%2").arg(stamp).arg(n);
    if (const int e = sys::Rename(path, aside))
        return e;
    if (const int e = sys::SyncFolder(QFileInfo(path).absolutePath()))
        return e;
    if (notes) {
        notes->append(QStringLiteral("「%1」はオリノートが作ったものではないので、使わずに「%2」へ名前を変えて残しました。")
                          .arg(bookFolder.relativeFilePath(path), bookFolder.relativeFilePath(aside)));
    }
    return 0;
}

int EnsureOwnFolder(const QDir &bookFolder, const QString &path, QStringList *notes)
{
    sys::Kind kind = sys::Kind::Missing;
    if (const int e = sys::KindOf(path, kind))
        return e;
    if (kind == sys::Kind::Folder)
        return 0;
    if (kind != sys::Kind::Missing) {
        if (const int e = MoveAside(bookFolder, path, notes))
            return e;
    }
    if (const int e = sys::MakeFolder(path))
        return e;
    return sys::SyncFolder(QFileInfo(path).absolutePath());
}

}  // namespace orinote
