/*
 * Runs restore book by book under the folder lock. Each book first has any unfinished save cleaned
 * up; then the requested version is brought back and described from the version list read before
 * the restore. A lock held elsewhere, a failed cleanup or a failed restore ends the run with
 * failure at once; a book with nothing to restore is only reported.
 */
#include "restorecommand.h"

#include "bookfiles.h"
#include "folderinuse.h"
#include "folderlock.h"
#include "versionscommand.h"

namespace orinote::bookcli {

int RunRestore(const Options &options, const Console &console)
{
    const auto lock = TakeFolder(options.dir, console);
    if (lock->state() == FolderLock::State::HeldElsewhere) {
        console.complain(FolderInUseMessage(lock->folderPath()));
        return kFailure;
    }
    bool anyRestored = false;
    for (const BookDescription *book : options.books) {
        const BookFiles files(book->columns, options.dir);
        if (const auto error = files.recover()) {
            console.complain(QStringLiteral("%1: やりかけの保存を片付けられません (「%2」: %3)。ファイルは前のままです。")
                                 .arg(book->displayName, error->fileName, error->reason));
            return kFailure;
        }
        const std::vector<KeptVersion> versions = files.versions();
        const bool none = std::none_of(versions.begin(), versions.end(),
                                       [](const KeptVersion &v) { return v.manifest.has_value(); });
        // Only the default request for the newest version is checked here; an explicit version
        // number goes straight to restore().
        if (options.version == 0 && none) {
            console.complain(QStringLiteral("%1: 戻せる以前の版はありません。").arg(book->displayName));
            continue;
        }
        int restored = 0;
        if (const auto error = files.restore(options.version, &restored)) {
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
        anyRestored = true;
        // versions was read before restore(), so the line printed describes the version brought
        // back, not the one the restore has just kept.
        for (const KeptVersion &v : versions) {
            if (v.number == restored)
                console.print(QStringLiteral("%1: 以前の版に戻しました:\n%2").arg(book->displayName, DescribeVersion(*book, v)));
        }
    }
    // Every book was skipped for having no versions, so nothing changed and the run fails.
    if (!anyRestored)
        return kFailure;
    console.print(QStringLiteral("戻す前のデータも版として残しました。もう一度 restore すると元に戻ります。"));
    return kSuccess;
}

}  // namespace orinote::bookcli
