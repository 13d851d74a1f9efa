/*
 * Runs the import command in a fixed order. First it reads and decodes the input and parses it
 * into column values. Only then does it take the folder, load the book, append the rows and save.
 * Every refusal comes before the save, so none of them writes anything: unreadable input, CSV that
 * is not valid or cannot be stored, another program holding the folder, or a damaged book. The
 * decoded text lives only inside a block, so its memory is released before the book is loaded.
 */
#include "importcommand.h"

#include "bookloading.h"
#include "bookrows.h"
#include "filereason.h"
#include "folderinuse.h"
#include "folderlock.h"
#include "importinput.h"
#include "importrows.h"
#include "sysfile.h"

namespace orinote::bookcli {

int RunImport(const Options &options, const Console &console)
{
    const BookDescription &description = *options.books.front();
    const QString inputName = ImportInputName(options.inputFile);
    // The file's text is let go once its rows are read, before the book is.
    std::variant<ImportRows, ImportRefusal> read;
    {
        DecodedInput input;
        // A nonzero result is the system's error code, turned into words by FileReason.
        if (const int error = ReadImportText(options.inputFile, options.importEncoding, input)) {
            console.complain(QStringLiteral("「%1」を読めません: %2").arg(inputName, FileReason(error)));
            return kFailure;
        }
        // When both encodings read the text, the user is told which one was used and which
        // --encoding value selects the other.
        if (input.eitherFits) {
            const InputEncoding other = input.used == InputEncoding::Cp932 ? InputEncoding::Utf8 : InputEncoding::Cp932;
            console.complain(QStringLiteral("「%1」は UTF-8 としてもコードページ 932 としても読めるので、日本語として"
                                            "自然な%2 として読みました。違うときは --encoding %3 を付けてください。")
                                 .arg(inputName, EncodingName(input.used), EncodingOption(other)));
        }
        // The result is either the rows or a refusal whose message already ends with the notice
        // that nothing was written.
        read = ReadImportRows(input, inputName, description);
    }
    if (const auto *refusal = std::get_if<ImportRefusal>(&read)) {
        console.complain(refusal->message);
        return kFailure;
    }
    ImportRows &rows = std::get<ImportRows>(read);
    const qsizetype added = rows.count;
    // With no rows, the command succeeds without taking the folder or saving, and reports on
    // standard output, not on standard error.
    if (added == 0) {
        console.print(QStringLiteral("「%1」には取り込む行がありません。何も書き込んでいません。").arg(inputName));
        return kSuccess;
    }

    // Held from the load to the end of the save, so that no window saves in between.
    const auto lock = TakeFolder(options.dir, console);
    // Only HeldElsewhere refuses; in any other state the import goes on under this lock.
    if (lock->state() == FolderLock::State::HeldElsewhere) {
        console.complain(FolderInUseMessage(lock->folderPath()));
        return kFailure;
    }
    Book book(description.columns, options.dir);
    const LoadedBook loaded = LoadBook(book);
    // Any other state, such as a book that is absent, goes on, and the rows are appended to
    // whatever was loaded.
    if (loaded.state == BookState::Damaged || loaded.state == BookState::Unreadable) {
        console.complain(QStringLiteral("%1のデータに問題があるので取り込みません。%2 "
                                        "orinote-book check で確かめてください。何も書き込んでいません。")
                             .arg(description.displayName, loaded.problems.join(u' ')));
        return kFailure;
    }

    // The notice is worded before the rows are moved into the book, because the move empties
    // rows.substitutions.
    const QStringList notice = SubstitutionNotice(rows.substitutions, description);
    AppendImportRows(book, std::move(rows));
    if (const auto error = book.save()) {
        // A save that did not commit leaves the files as they were, so the command fails. A
        // committed save counts as success even when its finishing steps failed.
        if (!error->committed) {
            console.complain(QStringLiteral("「%1」に保存できませんでした: %2 データのファイルは前のままです。")
                                 .arg(error->fileName, error->reason));
            return kFailure;
        }
        // The rows are in: failing here would invite a second import of them.
        console.complain(QStringLiteral("注意: 保存は確定しましたが、「%1」で最後まで終えられませんでした: %2 "
                                        "次にこのフォルダーを使うときに仕上げます。")
                             .arg(error->fileName, error->reason));
    }
    for (const QString &line : notice)
        console.complain(line);
    // RowCount is read after the append, so it gives the book's total including the new rows.
    console.print(QStringLiteral("「%1」から %2 行を%3のデータに追加しました (全部で %4 行)。")
                      .arg(inputName)
                      .arg(added)
                      .arg(description.displayName)
                      .arg(RowCount(book)));
    return kSuccess;
}

}  // namespace orinote::bookcli
