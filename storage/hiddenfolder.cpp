/*
 * Keeps the hidden .orinote folder of a book holding only entries of the kinds the program makes
 * there. Anything with the wrong type is renamed beside itself by MoveAside rather than deleted,
 * and each rename adds a Japanese note for the user. EnsureOwnFolder makes the hidden folder
 * itself. CheckHiddenFolder then walks the records, the versions folder and each book's version
 * folders through CheckEntries, which pairs a name filter with the type wanted.
 */
#include "hiddenfolder.h"

#include "sysfile.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace orinote {
namespace {

QString TypeName(sys::EntryType type)
{
    switch (type) {
    case sys::EntryType::Regular:
        return QStringLiteral("ファイル");
    case sys::EntryType::Folder:
        return QStringLiteral("フォルダー");
    case sys::EntryType::Symlink:
        return QStringLiteral("シンボリックリンク");
    case sys::EntryType::Fifo:
        return QStringLiteral("名前付きパイプ (FIFO)");
    case sys::EntryType::Socket:
        return QStringLiteral("ソケット");
    case sys::EntryType::Device:
        return QStringLiteral("デバイスファイル");
    default:
        return QStringLiteral("通常のファイルではないもの");
    }
}

// The part before the first dot must be all digits, so "12", "12.new" and "12.gone" pass. "a1" and
// ".new" (empty number) fail, and so does any name with ".moved-", so an entry already moved aside
// is never moved again.
bool IsVersionName(const QString &name)
{
    const QString number = name.section(QLatin1Char('.'), 0, 0);
    return !number.isEmpty() && !name.contains(QStringLiteral(".moved-")) &&
           std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Moves aside each entry of folder that fits but is not of the wanted type.
int CheckEntries(const QString &folder, sys::EntryType wanted, const std::function<bool(const QString &)> &fits,
                 QStringList *notes)
{
    QStringList names;
    // A folder that is not there has nothing to check, so ENOENT counts as success; any other
    // listing error is passed up.
    if (const int e = sys::ListFolder(folder, names))
        return e == ENOENT ? 0 : e;
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        sys::EntryType type = sys::EntryType::Missing;
        // Skips names the filter rejects, entries whose type cannot be read, entries already of
        // the wanted type, and entries gone since the listing.
        if (!fits(name) || sys::TypeOf(path, type) != 0 || type == wanted || type == sys::EntryType::Missing)
            continue;
        if (const int e = MoveAside(path, notes))
            return e;
    }
    return 0;
}

}  // namespace

int CheckOwnFolder(const QString &path)
{
    sys::EntryType type = sys::EntryType::Missing;
    if (const int e = sys::TypeOf(path, type))
        return e;
    // A missing path counts as ours, so that a caller may still create it.
    return type == sys::EntryType::Folder || type == sys::EntryType::Missing ? 0 : sys::kNotOurs;
}

int MoveAside(const QString &path, QStringList *notes)
{
    sys::EntryType type = sys::EntryType::Missing;
    if (const int e = sys::TypeOf(path, type))
        return e;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Tries the stamp alone, then stamp-2 up to stamp-100. RenameNoReplace gives EEXIST for a
    // taken name, so nothing is overwritten; when all 100 names are taken, EEXIST is returned.
    for (int n = 1; n <= 100; ++n) {
        QString aside = path + QStringLiteral(".moved-") + stamp;
        if (n > 1)
            aside += QStringLiteral("-%1").arg(n);
        const int e = sys::RenameNoReplace(path, aside);
        if (e == EEXIST)
            continue;
        if (e != 0)
            return e;
        // Not synced: should the rename be lost in a crash, the next start
        // moves the same thing aside again.
        if (notes) {
            notes->append(QStringLiteral("「%1」はオリノートが作ったものではなく、%2でした。"
                                         "消さずに「%3」と名前を変えて残しました。")
                              .arg(QDir::toNativeSeparators(path), TypeName(type), QFileInfo(aside).fileName()));
        }
        return 0;
    }
    return EEXIST;
}

int EnsureOwnFolder(const QString &path, QStringList *notes)
{
    sys::EntryType type = sys::EntryType::Missing;
    if (const int e = sys::TypeOf(path, type))
        return e;
    if (type == sys::EntryType::Folder)
        return 0;
    if (type != sys::EntryType::Missing) {
        if (const int e = MoveAside(path, notes))
            return e;
    }
    if (const int e = sys::MakeFolder(path))
        return e;
    // The parent is synced so that the new folder's entry survives a crash.
    return sys::SyncFolder(QFileInfo(path).absolutePath());
}

int CheckHiddenFolder(const QDir &bookFolder, QStringList *notes)
{
    const QString hidden = HiddenPath(bookFolder);
    // Any failure here, including one that only reads the type, stops the whole check with
    // sys::kNotOurs.
    if (CheckOwnFolder(hidden) != 0)
        return sys::kNotOurs;
    const auto isRecord = [](const QString &name) { return name.endsWith(QStringLiteral(".commit")); };
    if (const int e = CheckEntries(hidden, sys::EntryType::Regular, isRecord, notes))
        return e;
    const QString versions = HiddenPath(bookFolder, QStringLiteral("versions"));
    if (CheckOwnFolder(versions) != 0) {
        if (const int e = MoveAside(versions, notes))
            return e;
    }
    // versions/BOOK/NUMBER[.new|.gone] are all folders.
    const auto any = [](const QString &name) { return !name.contains(QStringLiteral(".moved-")); };
    if (const int e = CheckEntries(versions, sys::EntryType::Folder, any, notes))
        return e;
    QStringList books;
    sys::ListFolder(versions, books);
    for (const QString &book : books) {
        const QString root = versions + QLatin1Char('/') + book;
        // A book entry that is not a real folder, or was already moved aside, is left alone.
        if (CheckOwnFolder(root) != 0 || book.contains(QStringLiteral(".moved-")))
            continue;
        if (const int e = CheckEntries(root, sys::EntryType::Folder, IsVersionName, notes))
            return e;
    }
    return 0;
}

}  // namespace orinote
