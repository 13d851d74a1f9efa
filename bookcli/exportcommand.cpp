#include "exportcommand.h"

#include "bookloading.h"
#include "csvwriter.h"
#include "folderlock.h"
#include "jsonwriter.h"
#include "textsink.h"
#include "vcardwriter.h"

#include <QSaveFile>

namespace orinote::bookcli {
namespace {

// A value read from bytes the code page cannot read holds U+FFFD.
void WarnOfUnreadableBytes(const Book &book, const Console &console)
{
    for (int k = 0; k < book.columnCount(); ++k) {
        const ColumnModel &values = *book.model(k);
        for (qsizetype row = 0; row < values.size(); ++row) {
            if (values.at(row).contains(QChar(0xFFFD))) {
                console.complain(QStringLiteral("注意: 「%1」の %2 行目などに読めないバイトがあります。"
                                                "その文字は置き換えて書き出します。")
                                     .arg(book.column(k).fileName)
                                     .arg(row + 1));
                break;
            }
        }
    }
}

bool WriteFormat(const Book &book, const Options &options, QIODevice &device)
{
    switch (options.format) {
    case ExportFormat::Csv: {
        TextSink sink(device, options.exportEncoding);
        return WriteCsv(book, sink);
    }
    case ExportFormat::VCard:
        return WriteVCards(book, device);
    case ExportFormat::Json: {
        const QByteArray json = BookJson(book);
        return device.write(json) == json.size();
    }
    }
    return false;
}

}  // namespace

int RunExport(const Options &options, const Console &console)
{
    const BookDescription &description = *options.books.front();
    Book book(description.columns, options.dir);
    // Only the program that holds the folder may finish or undo an interrupted
    // save; while a window holds it, the files are read as they stand.
    const FolderLock lock(options.dir);
    const LoadedBook loaded =
        lock.state() == FolderLock::State::HeldElsewhere ? ReadStoredBook(book) : LoadBook(book);
    if (loaded.state == BookState::Unreadable) {
        console.complain(QStringLiteral("%1のデータを書き出せません。%2").arg(description.displayName, loaded.problems.join(u' ')));
        return kFailure;
    }
    if (loaded.state == BookState::Absent) {
        console.complain(QStringLiteral("注意: 「%1」がないので、%2のデータは空です。")
                             .arg(description.columns.front().fileName, description.displayName));
    }
    for (const QString &problem : loaded.problems)
        console.complain(QStringLiteral("注意: %1 読めたところまでを書き出します。"
                                        "orinote-book check で確かめてください。")
                             .arg(problem));
    WarnOfUnreadableBytes(book, console);

    if (options.outputFile.isEmpty()) {
        if (!WriteFormat(book, options, console.out)) {
            console.complain(QStringLiteral("標準出力に書き出せませんでした: %1").arg(console.out.errorString()));
            return kFailure;
        }
        return kSuccess;
    }
    // The file appears only once it is complete.
    QSaveFile file(options.outputFile);
    if (!file.open(QIODevice::WriteOnly) || !WriteFormat(book, options, file) || !file.commit()) {
        console.complain(QStringLiteral("「%1」に書き出せませんでした: %2").arg(options.outputFile, file.errorString()));
        return kFailure;
    }
    return kSuccess;
}

}  // namespace orinote::bookcli
