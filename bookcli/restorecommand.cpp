#include "restorecommand.h"

#include "bookfiles.h"
#include "folderinuse.h"
#include "folderlock.h"

namespace orinote::bookcli {

int RunRestore(const Options &options, const Console &console)
{
    const FolderLock lock(options.dir);
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        console.complain(FolderInUseMessage(lock.folderPath()));
        return kFailure;
    }
    bool anyRestored = false;
    for (const BookDescription *book : options.books) {
        QStringList restored;
        if (const auto error = RestorePrevious(book->columns, options.dir, &restored)) {
            if (error->committed) {
                console.complain(QStringLiteral("%1: 以前の版に戻すことは確定しましたが、「%2」で最後まで終えられませんでした: %3 "
                                                "次にこのフォルダーを使うときに仕上げます。")
                                     .arg(book->displayName, error->fileName, error->reason));
            } else {
                console.complain(QStringLiteral("%1: 以前の版に戻せませんでした (「%2」: %3)。ファイルは前のままです。")
                                     .arg(book->displayName, error->fileName, error->reason));
            }
            return kFailure;
        }
        if (restored.isEmpty()) {
            console.print(QStringLiteral("%1: 戻せる以前の版はありません。").arg(book->displayName));
            continue;
        }
        anyRestored = true;
        console.print(QStringLiteral("%1: 以前の版に戻しました: %2")
                          .arg(book->displayName, restored.join(QStringLiteral("、"))));
    }
    if (!anyRestored)
        return kFailure;
    console.print(QStringLiteral("今までの版は以前の版として残しました。もう一度 restore すると元に戻ります。"));
    return kSuccess;
}

}  // namespace orinote::bookcli
