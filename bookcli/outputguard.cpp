/*
 * Decides whether export may write to a path. Refused checks one path against the book's hidden
 * folder name and against every column file name of every book. RefusedOutput runs it twice: first
 * on the path as typed, then on where OutputDestination says its symlinks end. The first refusal
 * wins, and its message always quotes the path as the user gave it.
 */
#include "outputguard.h"

#include "bookfiles.h"
#include "booktables.h"
#include "outputfile.h"

#include <QDir>
#include <QFileInfo>

namespace orinote::bookcli {
namespace {

// Books may live on file systems that ignore case.
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> Refused(const QString &given, const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Every component counts, not only the last: a file anywhere below a folder with the hidden
    // folder's name is refused, however deep.
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (SameName(part, HiddenFolderName()))
            return QStringLiteral("「%1」には書き出しません。%2 フォルダーは Orinote がデータの以前の版や"
                                  "保存の記録を保管する場所です。")
                .arg(given, part);
    }
    const QString name = QFileInfo(absolute).fileName();
    for (const BookDescription *book : AllBooks()) {
        for (const BookColumn &column : book->columns) {
            // The staged name a save prepares beside a column file is refused too, and only its
            // file name is compared, so the folder it is in does not matter.
            if (SameName(name, column.fileName) || SameName(name, QFileInfo(NewVersionPath(column.fileName)).fileName()))
                return QStringLiteral("「%1」には書き出しません。「%2」は Orinote の%3のデータのファイルの"
                                      "名前です。別の名前を指定してください。")
                    .arg(given, name, book->displayName);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> RefusedOutput(const QString &path)
{
    if (auto refusal = Refused(path, path))
        return refusal;
    return Refused(path, OutputDestination(path));
}

}  // namespace orinote::bookcli
