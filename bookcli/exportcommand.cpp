#include "exportcommand.h"

#include "bookfiles.h"
#include "bookloading.h"
#include "cp932.h"
#include "csvwriter.h"
#include "filereason.h"
#include "folderinuse.h"
#include "folderlock.h"
#include "jsonwriter.h"
#include "outputfile.h"
#include "outputguard.h"
#include "sysfile.h"
#include "textsink.h"
#include "vcardwriter.h"
#include "vdiroutput.h"

#include <optional>

namespace orinote::bookcli {
namespace {

constexpr int kStandardOutput = 1;

// A value read from bytes the code page cannot read keeps them; it is
// written out as a person sees it, with 〓 in their place.
void WarnOfUnreadableBytes(const Book &book, const Console &console)
{
    for (int k = 0; k < book.columnCount(); ++k) {
        const ColumnModel &values = *book.model(k);
        for (qsizetype row = 0; row < values.size(); ++row) {
            if (HoldsKeptByte(values.at(row))) {
                console.complain(QStringLiteral("注意: 「%1」の %2 行目などに読めないバイトがあります。"
                                                "その所は 〓 に置き換えて書き出します。")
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
        TextSink sink(device, TextEncoding::Utf8);
        return WriteJson(book, sink);
    }
    }
    return false;
}

}  // namespace

int RunExport(const Options &options, const Console &console)
{
    if (!options.outputFile.isEmpty()) {
        if (const auto refusal = RefusedOutput(options.outputFile)) {
            console.complain(*refusal);
            return kFailure;
        }
    }
    const BookDescription &description = *options.books.front();
    Book book(description.columns, options.dir);
    // Only the program that holds the folder may finish or undo an interrupted
    // save; while another holds it, or where no Orinote ever made its hidden
    // folder, the book is read as its last commit left it and nothing is written.
    std::unique_ptr<FolderLock> lock;
    if (options.dir.exists(HiddenFolderName()))
        lock = TakeFolder(options.dir, console);
    const bool holdsFolder = lock && lock->state() == FolderLock::State::Held;
    const LoadedBook loaded = ReadEveryColumn(book, description.columns, options.dir, holdsFolder);
    for (const QString &note : loaded.notes)
        console.complain(QStringLiteral("注意: ") + note);
    if (loaded.state == BookState::Unreadable) {
        console.complain(QStringLiteral("%1のデータを書き出せません。%2").arg(description.displayName, loaded.problems.join(u' ')));
        return kFailure;
    }
    if (loaded.state == BookState::Absent) {
        console.complain(QStringLiteral("注意: 「%1」がないので、%2のデータは空です。")
                             .arg(description.columns.front().fileName, description.displayName));
    }
    // Columns left empty would pass for values erased.
    if (!loaded.missing.empty()) {
        QStringList names;
        for (const int k : loaded.missing)
            names << QStringLiteral("「%1」").arg(book.column(k).fileName);
        if (!options.partial) {
            console.complain(QStringLiteral("%1のデータの%2がありません。何も書き出していません。"
                                            "ある列だけを書き出すには --partial を付けてください。")
                                 .arg(description.displayName, names.join(QStringLiteral("、"))));
            return kFailure;
        }
        for (const int k : loaded.missing)
            console.complain(QStringLiteral("注意: 「%1」がないので、%2 の列は空です。")
                                 .arg(book.column(k).fileName, book.column(k).heading));
    }
    for (const QString &problem : loaded.problems)
        console.complain(QStringLiteral("注意: %1 読めたところまでを書き出します。"
                                        "orinote-book check で確かめてください。")
                             .arg(problem));
    WarnOfUnreadableBytes(book, console);
    if (!options.vdirFolder.isEmpty())
        return ExportToVdir(book, options.vdirFolder, console);

    // Whoever owns standard output reports why it failed: it alone also sees
    // the failures that only closing it brings to light. A name for standard
    // output itself (/dev/stdout) means it too: opened anew, a log it appends
    // to would be written over from the start, a socket not opened at all.
    if (options.outputFile.isEmpty() || sys::IsOpenOn(options.outputFile, kStandardOutput))
        return WriteFormat(book, options, console.out) ? kSuccess : kFailure;

    OutputFile output;
    int error = output.open(options.outputFile);
    if (error == 0) {
        // A failed write is remembered by the device and told by commit().
        WriteFormat(book, options, output.device());
        error = output.commit();
    }
    if (error != 0) {
        console.complain(QStringLiteral("「%1」に書き出せませんでした: %2").arg(options.outputFile, FileReason(error)));
        return kFailure;
    }
    return kSuccess;
}

}  // namespace orinote::bookcli
