/*
 * Takes the folder lock for one run and refuses the start when another Orinote holds it. Only
 * after that does it recover both books. The Show functions are the message-box callbacks that
 * main passes in for tellInUse and tellSetAside.
 */
#include "bookfolder.h"

#include "bookfiles.h"
#include "booktables.h"

#include <QMessageBox>

namespace orinote {

QString FolderInUseMessage(const QString &folderPath)
{
    return QStringLiteral("フォルダー「%1」では、オリノートがすでに開いています。\n"
                          "同じフォルダーでオリノートを二つ同時に開くことはできません。")
        .arg(folderPath);
}

std::unique_ptr<FolderLock> TakeBookFolder(const QDir &folder,
                                           const std::function<void(const QString &message)> &tellInUse,
                                           const std::function<void(const QString &note)> &tellSetAside)
{
    auto lock = std::make_unique<FolderLock>(folder);
    // The set-aside note is reported before the held-elsewhere check, so it is shown even on a
    // start that is then refused.
    if (!lock->note().isEmpty())
        tellSetAside(lock->note());
    if (lock->state() == FolderLock::State::HeldElsewhere) {
        tellInUse(FolderInUseMessage(lock->folderPath()));
        return nullptr;
    }
    // A failure here is met again, and reported, by the next Save.
    RecoverBook(MainBookColumns(), folder);
    // Both books are recovered only after the held-elsewhere check has passed; a refused start
    // never reaches RecoverBook.
    RecoverBook(SecondStageColumns(), folder);
    return lock;
}

void ShowFolderInUse(const QString &message)
{
    QMessageBox::warning(nullptr, QStringLiteral("オリノート"), message);
}

void ShowLockSetAside(const QString &note)
{
    QMessageBox::information(nullptr, QStringLiteral("オリノート"), note);
}

}  // namespace orinote
