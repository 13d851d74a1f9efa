/*
 * Builds the Japanese warning texts from a FileError or a too-large file, and shows them in modal
 * QMessageBox warnings. For a save or an erase, the committed flag chooses between two messages:
 * past its commit point the change stands and is finished later; before it, no file changed. Each
 * Show function returns once the user dismisses the box.
 */
#include "bookmessages.h"

#include "memoryfit.h"

#include <QMessageBox>

namespace orinote {

QString SaveFailedMessage(const FileError &error)
{
    // A committed error says that the saved content is settled and will be finished on a later
    // load, save, erase or start.
    if (error.committed)
        return QStringLiteral("「%1」で保存を最後まで終えられませんでした。\n理由: %2\n\n"
                              "保存した内容は確定しています。次にこのフォルダーで読込・保存・消去をするときか、"
                              "オリノートを次に起動したときに、保存を仕上げます。")
            .arg(error.fileName, error.reason);
    return QStringLiteral("「%1」に保存できませんでした。\n理由: %2\n\n"
                          "どのファイルも変更していません。登録したデータは画面に残っています。")
        .arg(error.fileName, error.reason);
}

QString UnstorableMessage(const QString &fieldName, const QString &character)
{
    return QStringLiteral("「%1」の「%2」はファイルに保存できない文字です。\n"
                          "この文字を取り除いてから登録してください。登録はしていません。")
        .arg(fieldName, character);
}

QString EraseFailedMessage(const FileError &error)
{
    // The same split as for a save: a committed erase stands.
    if (error.committed)
        return QStringLiteral("「%1」で消去を最後まで終えられませんでした。\n理由: %2\n\n"
                              "消去は確定しています。次にこのフォルダーで読込・保存・消去をするときか、"
                              "オリノートを次に起動したときに、消去を仕上げます。")
            .arg(error.fileName, error.reason);
    return QStringLiteral("「%1」を消去できませんでした。\n理由: %2\n\n"
                          "どのファイルも変更していません。")
        .arg(error.fileName, error.reason);
}

QString TooLargeMessage(const TooLargeFile &file)
{
    // SizeText writes the file's size; the text says that the file itself is left untouched.
    return QStringLiteral("「%1」（%2）は大きすぎて読み込めません。\n"
                          "このコンピューターで使えるメモリーに収まりません。どのファイルも読み込んでいません。\n\n"
                          "ファイルはそのまま残っています。このまま保存すると、ファイルは以前の版として残ります。")
        .arg(file.fileName, SizeText(file.bytes));
}

// QMessageBox::warning blocks until the box is closed.
void ShowSaveFailed(QWidget *parent, const FileError &error)
{
    QMessageBox::warning(parent, QStringLiteral("保存できません"), SaveFailedMessage(error));
}

void ShowUnstorable(QWidget *parent, const QString &fieldName, const QString &character)
{
    QMessageBox::warning(parent, QStringLiteral("登録できません"),
                         UnstorableMessage(fieldName, character));
}

void ShowTooLarge(QWidget *parent, const TooLargeFile &file)
{
    QMessageBox::warning(parent, QStringLiteral("読み込めません"), TooLargeMessage(file));
}

void ShowEraseFailed(QWidget *parent, const FileError &error)
{
    QMessageBox::warning(parent, QStringLiteral("消去できません"), EraseFailedMessage(error));
}

}  // namespace orinote
