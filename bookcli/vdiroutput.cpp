/*
 * Exports the main book as a vdir. The folder and each card path are checked with RefusedOutput,
 * and the folder is made, with its parent synced when the folder is new. ForEachVCard then hands
 * over each card: a card is skipped when its file already holds the same bytes, and is otherwise
 * written through OutputFile's staged replace. The first refusal or write error stops the walk,
 * and the counts of written and unchanged cards go through the console.
 */
#include "vdiroutput.h"

#include "filereason.h"
#include "outputfile.h"
#include "outputguard.h"
#include "sysfile.h"
#include "vcardwriter.h"

#include <QDir>
#include <QFileInfo>

namespace orinote::bookcli {
namespace {

// Whether path already holds exactly these bytes; anything unreadable does not.
bool Holds(const QString &path, const QByteArray &bytes)
{
    sys::File file;
    QByteArray stored;
    return sys::OpenRegular(path, file) == 0 && sys::ReadAll(file, stored) == 0 && stored == bytes;
}

int WriteCard(const QString &path, const QByteArray &card)
{
    OutputFile output;
    if (const int error = output.open(path))
        return error;
    // A failed write is remembered by the device and told by commit().
    output.device().write(card);
    return output.commit();
}

}  // namespace

int ExportToVdir(const Book &book, const QString &folder, const Console &console)
{
    if (const auto refusal = RefusedOutput(folder)) {
        console.complain(*refusal);
        return kFailure;
    }
    // Checked before MakeFolder, because afterwards there is no telling whether the folder is new.
    const bool making = !sys::Exists(folder);
    int error = sys::MakeFolder(folder);
    // A new folder's name must outlive a crash as its cards do.
    if (error == 0 && making)
        error = sys::SyncFolder(QFileInfo(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).absolutePath());
    if (error != 0) {
        console.complain(QStringLiteral("フォルダー「%1」に書き出せません: %2").arg(folder, FileReason(error)));
        return kFailure;
    }
    const QDir dir(folder);
    qsizetype written = 0;
    qsizetype unchanged = 0;
    QString failed;
    const bool done = ForEachVCard(book, [&](const QString &uid, const QByteArray &card) {
        const QString path = dir.filePath(uid + QStringLiteral(".vcf"));
        if (const auto refusal = RefusedOutput(path)) {
            failed = *refusal;
            return false;
        }
        // An identical file is left untouched: its time stamps stay, and the staged write and sync
        // are skipped.
        if (Holds(path, card)) {
            ++unchanged;
            return true;
        }
        if (const int error = WriteCard(path, card)) {
            failed = QStringLiteral("「%1」に書き出せませんでした: %2").arg(path, FileReason(error));
            return false;
        }
        ++written;
        return true;
    });
    if (!done) {
        console.complain(failed);
        // Cards written before the failure stay in place, and the count says how many there are.
        if (written > 0)
            console.complain(QStringLiteral("それまでの %1 件のカードは書き出してあります。").arg(written));
        return kFailure;
    }
    console.complain(QStringLiteral("「%1」に %2 件のカードを書き出しました (内容の変わらない %3 件はそのままです)。")
                         .arg(folder)
                         .arg(written)
                         .arg(unchanged));
    return kSuccess;
}

}  // namespace orinote::bookcli
