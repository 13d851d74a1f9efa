#pragma once

#include "console.h"
#include "folderlock.h"

#include <QDir>
#include <QString>

#include <memory>

namespace orinote::bookcli {

// Why a command that writes was not run: another Orinote program holds the folder.
inline QString FolderInUseMessage(const QString &folderPath)
{
    return QStringLiteral("フォルダー「%1」は、ほかのオリノート (ウィンドウか orinote-book) が使っています。"
                          "それを閉じてから、もう一度実行してください。何も書き込んでいません。")
        .arg(folderPath);
}

// Takes the folder for a command as the window does at start; whatever had
// to be set aside to take it is told on standard error.
inline std::unique_ptr<FolderLock> TakeFolder(const QDir &dir, const Console &console)
{
    auto lock = std::make_unique<FolderLock>(dir);
    if (!lock->note().isEmpty()) {
        for (const QString &line : lock->note().split(u'\n'))
            console.complain(QStringLiteral("注意: ") + line);
    }
    return lock;
}

}  // namespace orinote::bookcli
