/*
 * Reports on each book's column files without loading them: each file is streamed through a
 * LineChecker that counts lines, sums what a load would need and keeps the start of any line
 * holding bytes code page 932 cannot read. CheckBook prints the files, row alignment, unreadable
 * lines, memory fit, an unfinished save and kept versions, gathering problems as it goes. RunCheck
 * runs it for every book and fails when any book has a problem.
 */
#include "checkcommand.h"

#include "bookfiles.h"
#include "columnfile.h"
#include "cp932.h"
#include "folderinuse.h"
#include "folderlock.h"
#include "memoryfit.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

namespace orinote::bookcli {
namespace {

// A reported line shows at most this many units of its visible text, then an ellipsis.
constexpr qsizetype kShownUnits = 40;

struct FileCheck {
    QString name;
    bool exists = false;
    ReadStatus status = ReadStatus::NotOpened;
    // Counts every value read, including those before a read that failed partway.
    qsizetype rows = 0;
    ColumnSize size;  // what a load would take
    qint64 bytes = 0;
    std::vector<std::pair<qsizetype, QString>> unreadableLines;  // line number, its text
};

// Counts a file's lines and notes those with bytes the code page cannot
// read, keeping only the start of each line: a check holds no file's text.
class LineChecker : public ColumnSink {
public:
    // piece may come several times for one value; endValue closes that value and resets the
    // per-value state.
    explicit LineChecker(FileCheck &check) : check_(check) {}

    void piece(QStringView units) override
    {
        // Once set, the flag holds for the rest of the value, until endValue clears it.
        keptByte_ = keptByte_ || HoldsKeptByte(units);
        // For example, a first piece of 100 units into an empty head keeps 82 of them; later
        // pieces of the same value keep nothing.
        if (head_.size() < kHeadUnits)
            head_.append(units.first(std::min(units.size(), kHeadUnits - head_.size())));
        valueUnits_ += units.size();
    }

    void endValue(QStringView marks) override
    {
        ++check_.rows;
        ++check_.size.values;
        // An empty value adds no units, its marks included; a 5-unit value with 2 marks adds 7.
        check_.size.units += valueUnits_ == 0 ? 0 : valueUnits_ + marks.size();
        if (keptByte_) {
            // Each character shown takes at most two units.
            const QString visible = VisibleText(head_);
            QString shown = visible.left(kShownUnits);
            if (visible.size() > kShownUnits)
                shown += QStringLiteral("…");
            // rows has just been incremented, so line numbers start at 1.
            check_.unreadableLines.emplace_back(check_.rows, shown);
        }
        head_.truncate(0);
        valueUnits_ = 0;
        keptByte_ = false;
    }

private:
    // 2 × 40 + 2 = 82 units are kept per line.
    static constexpr qsizetype kHeadUnits = 2 * kShownUnits + 2;
    FileCheck &check_;
    QString head_;
    qsizetype valueUnits_ = 0;
    bool keptByte_ = false;
};

FileCheck CheckFile(const QDir &dir, const QString &name)
{
    FileCheck check;
    check.name = name;
    check.exists = QFileInfo::exists(dir.filePath(name));
    // A missing file keeps status NotOpened and zero rows, and is not read.
    if (!check.exists)
        return check;
    check.bytes = QFileInfo(dir.filePath(name)).size();
    LineChecker checker(check);
    check.status = ReadColumnValues(dir.filePath(name), checker);
    return check;
}

// Prints one book's report; returns whether the book is whole.
bool CheckBook(const BookDescription &book, const QDir &dir, const Console &console)
{
    const BookFiles stored(book.columns, dir);
    const bool unfinished = stored.hasUnfinishedSave();
    std::vector<FileCheck> files;
    const std::vector<KeptVersion> versions = stored.versions();
    const size_t kept = versions.size();
    bool anyFile = false;
    for (int k = 0; k < static_cast<int>(book.columns.size()); ++k) {
        files.push_back(CheckFile(dir, book.columns[static_cast<size_t>(k)].fileName));
        anyFile = anyFile || files.back().exists;
    }
    // With no file and no unfinished save the book counts as whole; only kept versions are
    // mentioned.
    if (!anyFile && !unfinished) {
        console.print(QStringLiteral("%1: ファイルはありません。").arg(book.displayName));
        if (kept > 0)
            console.print(QStringLiteral("  以前の版が %1 個あります (orinote-book versions で一覧、restore で戻せます)")
                              .arg(kept));
        return true;
    }

    console.print(QStringLiteral("%1:").arg(book.displayName));
    QStringList problems;
    for (const FileCheck &file : files) {
        if (!file.exists)
            console.print(QStringLiteral("  %1  ありません").arg(file.name));
        else if (file.status == ReadStatus::NotOpened)
            console.print(QStringLiteral("  %1  開けません").arg(file.name));
        else
            console.print(QStringLiteral("  %1  %2 行%3")
                              .arg(file.name)
                              .arg(file.rows)
                              .arg(file.status == ReadStatus::Failed ? QStringLiteral(" (途中で読めなくなりました)")
                                                                     : QString()));
        // A file that does not exist is not a read problem here; whether its absence is a problem
        // depends on the first file, below.
        if (file.exists && file.status != ReadStatus::Complete)
            problems << QStringLiteral("「%1」を読めません。").arg(file.name);
    }

    // Without the first file the book is erased: other missing files are then no problem and row
    // counts are not compared.
    const bool erased = !files.front().exists;
    if (erased) {
        console.print(QStringLiteral("  「%1」がないので、このデータは消去された状態です (読み込むと空になります)。")
                          .arg(files.front().name));
    }
    for (const FileCheck &file : files) {
        if (!erased && !file.exists)
            problems << QStringLiteral("「%1」がありません。").arg(file.name);
    }
    if (!erased) {
        bool aligned = true;
        // Missing files count as 0 rows, so 10 rows in the first file and a missing second file
        // are not aligned.
        for (const FileCheck &file : files)
            aligned = aligned && file.rows == files.front().rows;
        if (aligned)
            console.print(QStringLiteral("  どの列も %1 行でそろっています。").arg(files.front().rows));
        else
            problems << QStringLiteral("列の行数がそろっていません。");
    }

    for (const FileCheck &file : files) {
        for (const auto &[line, text] : file.unreadableLines)
            console.print(QStringLiteral("  %1 の %2 行目: コードページ 932 として読めないバイトがあります (〓 の所): %3")
                              .arg(file.name)
                              .arg(line)
                              .arg(text));
        if (!file.unreadableLines.empty())
            problems << QStringLiteral("「%1」に読めないバイトのある行が %2 行あります。")
                            .arg(file.name)
                            .arg(file.unreadableLines.size());
    }

    // Checked a piece at a time, a book can be larger than a load can take.
    qint64 need = 0;
    for (const FileCheck &file : files)
        need += MemoryFor(file.size);
    const qint64 available = sys::AvailableMemory();
    // A negative figure means the available memory is unknown, and the check is skipped; the
    // problem names the largest file by bytes.
    if (available >= 0 && need > available) {
        const auto largest = std::max_element(files.begin(), files.end(),
                                              [](const FileCheck &a, const FileCheck &b) { return a.bytes < b.bytes; });
        problems << QStringLiteral("「%1」（%2）は大きすぎて読み込めません。このコンピューターで使えるメモリーに収まりません。")
                        .arg(largest->name, SizeText(largest->bytes));
    }

    if (unfinished)
        problems << QStringLiteral("やりかけの保存が残っています。次にこのフォルダーで読込・保存・消去をするときか、"
                                   "オリノートを次に起動したときに、仕上げるか取り消します。");
    if (kept > 0)
        console.print(QStringLiteral("  以前の版が %1 個あります (orinote-book versions で一覧、restore で戻せます)")
                          .arg(kept));
    // A version that no longer matches its manifest could not be brought back.
    for (const KeptVersion &version : versions) {
        // Any nonzero result from verify counts as a mismatch.
        if (stored.store().verify(version) != 0)
            problems << QStringLiteral("以前の版 %1 は、ファイルが記録と合わないので戻せません。").arg(VersionName(version.number));
    }

    for (const QString &problem : problems)
        console.print(QStringLiteral("  問題: %1").arg(problem));
    // A book is whole exactly when no problem was gathered.
    console.print(problems.isEmpty() ? QStringLiteral("  → 問題はありません。") : QStringLiteral("  → 問題があります。"));
    return problems.isEmpty();
}

}  // namespace

int RunCheck(const Options &options, const Console &console)
{
    console.print(QStringLiteral("フォルダー: %1").arg(QDir::toNativeSeparators(options.dir.absolutePath())));
    // Check changes nothing, so it does not need the folder; it takes the lock
    // for a moment only to say that a save in progress may show as unfinished.
    if (options.dir.exists(HiddenFolderName()) &&
        TakeFolder(options.dir, console)->state() == FolderLock::State::HeldElsewhere)
        console.print(QStringLiteral("(このフォルダーはほかのオリノートが使っています。)"));
    bool whole = true;
    for (const BookDescription *book : options.books)
        whole = CheckBook(*book, options.dir, console) && whole;
    return whole ? kSuccess : kFailure;
}

}  // namespace orinote::bookcli
