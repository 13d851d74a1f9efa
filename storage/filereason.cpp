/*
 * Turns an error code into the sentence a user reads about a failed file: a fixed Japanese text
 * for common causes, and the system's own text from sys::ErrorText for any other code.
 */
#include "filereason.h"

#include "sysfile.h"

#include <cerrno>

namespace orinote {

QString FileReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空きが足りません");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが起きました (入出力エラー)");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダーがありません");
    case ENOTDIR:
        return QStringLiteral("フォルダーではありません");
    case EBADF:
        return QStringLiteral("閉じられています (無効なファイル記述子)");
    case EISDIR:
    // sys::kNotRegularFile and sys::kNotOurs are the program's own codes. As case labels they must
    // differ from every errno value listed here, or the switch would not compile.
    case sys::kNotRegularFile:
        return QStringLiteral("通常のファイルではありません");
    case EBADMSG:
        return QStringLiteral("記録と中身が合いません (書き換えられたか、壊れています)");
    case sys::kNotOurs:
        return QStringLiteral("オリノートが作ったものではありません (次の起動のときに名前を変えて残します)");
    default:
        return sys::ErrorText(error);
    }
}

}  // namespace orinote
