#pragma once

#include <QString>

namespace orinote::bookcli {

// Why a command that writes was not run: another Orinote program holds the folder.
inline QString FolderInUseMessage(const QString &folderPath)
{
    return QStringLiteral("フォルダー「%1」は、ほかのオリノート (ウィンドウか orinote-book) が使っています。"
                          "それを閉じてから、もう一度実行してください。何も書き込んでいません。")
        .arg(folderPath);
}

}  // namespace orinote::bookcli
