/*
 * Lists and describes the versions BookFiles keeps. DescribeVersion makes one line from a
 * version's manifest. RunVersions prints a heading for each chosen book and then one such line per
 * version; restore uses DescribeVersion too, to show what it brought back.
 */
#include "versionscommand.h"

#include "bookfiles.h"

namespace orinote::bookcli {
namespace {

QString Local(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Save, and any value not listed, reads 保存.
QString KeptBy(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Erase:
        return QStringLiteral("消去");
    case ChangeKind::Restore:
        return QStringLiteral("復元");
    case ChangeKind::Save:
        break;
    }
    return QStringLiteral("保存");
}

}  // namespace

QString DescribeVersion(const BookDescription &book, const KeptVersion &version)
{
    const QString number = VersionName(version.number);
    if (!version.manifest)
        return QStringLiteral("  %1  記録が読めないので戻せません").arg(number);
    const Manifest &m = *version.manifest;
    QStringList missing;
    QStringList counts;
    // even stays true while every present column file has the same row count as the first present
    // one; rows holds that first count.
    bool even = true;
    std::optional<qint64> rows;
    for (size_t k = 0; k < book.columns.size(); ++k) {
        // m.files is read by the same index as book.columns.
        const FileSummary &f = m.files[k];
        if (!f.present) {
            missing << book.columns[k].fileName;
            continue;
        }
        counts << QStringLiteral("%1 %2").arg(book.columns[k].fileName).arg(f.rows);
        even = even && (!rows || *rows == f.rows);
        rows = rows.value_or(f.rows);
    }
    QString line = QStringLiteral("  %1  %2 に保存、%3 の%4で置き換え  ")
                       .arg(number, Local(m.saved), Local(m.kept), KeptBy(m.keptBy));
    // Row counts 10, 10 and 9 give the mismatch text, with each file and its count; 10, 10 and 10
    // give 10 行. With no file present, even stays true and the line reads 0 行.
    line += even ? QStringLiteral("%1 行").arg(rows.value_or(0))
                 : QStringLiteral("行数がそろっていません (%1)").arg(counts.join(QStringLiteral("、")));
    if (!missing.isEmpty())
        line += QStringLiteral("  ないファイル: %1").arg(missing.join(QStringLiteral("、")));
    return line;
}

int RunVersions(const Options &options, const Console &console)
{
    for (const BookDescription *book : options.books) {
        const std::vector<KeptVersion> versions = BookFiles(book->columns, options.dir).versions();
        if (versions.empty()) {
            console.print(QStringLiteral("%1: 保存してある以前の版はありません。").arg(book->displayName));
            continue;
        }
        console.print(QStringLiteral("%1: 以前の版 %2 個 (古い順)").arg(book->displayName).arg(versions.size()));
        for (const KeptVersion &version : versions)
            console.print(DescribeVersion(*book, version));
    }
    // Always succeeds: a book with no versions is reported, not treated as an error.
    return kSuccess;
}

}  // namespace orinote::bookcli
