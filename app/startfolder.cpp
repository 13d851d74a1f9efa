/*
 * Resolves the start folder chosen on the command line and makes it the working directory, which
 * later relative file work uses. Each failure is reported through tell and returns false.
 */
#include "startfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

namespace orinote {

QString DocumentsBookFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location is passed on as an empty path, which EnterStartFolder reports.
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("Orinote"));
}

bool EnterStartFolder(const StartFolder &folder, const std::function<void(const QString &message)> &tell)
{
    QString path;
    switch (folder.kind) {
    case StartFolder::Kind::Current:
        // Current needs no change of directory, so it cannot fail.
        return true;
    case StartFolder::Kind::Given:
        path = folder.path;
        if (!QFileInfo(path).isDir()) {
            tell(QStringLiteral("フォルダー「%1」がありません。").arg(path));
            return false;
        }
        break;
    case StartFolder::Kind::Documents:
        path = DocumentsBookFolder();
        if (path.isEmpty()) {
            tell(QStringLiteral("ドキュメントフォルダーが見つかりません。"));
            return false;
        }
        // mkpath also makes any missing parents, and it succeeds when the folder already exists.
        if (!QDir().mkpath(path)) {
            tell(QStringLiteral("フォルダー「%1」を作れません。").arg(path));
            return false;
        }
        break;
    }
    if (!QDir::setCurrent(path)) {
        tell(QStringLiteral("フォルダー「%1」に入れません。").arg(path));
        return false;
    }
    return true;
}

void ShowStartFolderProblem(const QString &message)
{
    // Written to standard error before the message box, which blocks until it is dismissed.
    std::fprintf(stderr, "オリノート: %s\n", message.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, QStringLiteral("オリノート"), message);
}

}  // namespace orinote
