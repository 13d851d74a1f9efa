/*
 * Writes and reads the small text record of a committed change. It holds a header, then in the
 * second format a version line, then one "replace" or "remove" line per column file name, then
 * "end". FormatRecord turns column indexes into file names, and ParseRecord maps those names back
 * through the same ColumnTable. ReadRecord opens the file, reads at most kMaxRecordBytes of it and
 * parses the result.
 */
#include "commitrecord.h"

#include "sysfile.h"

#include <algorithm>
#include <cerrno>

namespace orinote {
namespace {

const QByteArray kFirstHeader = "orinote-commit 1";
const QByteArray kHeader = "orinote-commit 2";
const QByteArray kEnd = "end";

// Returns the first column whose UTF-8 file name matches, or -1 when none does.
int ColumnNamed(const QByteArray &name, const ColumnTable &columns)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        if (columns[k].fileName.toUtf8() == name)
            return static_cast<int>(k);
    }
    return -1;
}

bool Contains(const std::vector<int> &list, int k)
{
    return std::find(list.begin(), list.end(), k) != list.end();
}

}  // namespace

QByteArray FormatRecord(const CommitRecord &record, const ColumnTable &columns)
{
    // Example: version 3, replacing column 0 named a and removing column 2 named c, gives
    // "orinote-commit 2\nversion 3\nreplace a\nremove c\nend\n".
    QByteArray text = kHeader + '\n';
    text += "version " + QByteArray::number(record.version) + '\n';
    for (const int k : record.replace)
        text += "replace " + columns[static_cast<size_t>(k)].fileName.toUtf8() + '\n';
    for (const int k : record.remove)
        text += "remove " + columns[static_cast<size_t>(k)].fileName.toUtf8() + '\n';
    text += kEnd + '\n';
    return text;
}

std::optional<CommitRecord> ParseRecord(QByteArrayView bytes, const ColumnTable &columns)
{
    QList<QByteArray> lines = bytes.toByteArray().split('\n');
    // Text that ends in '\n' splits into pieces with an empty last piece, so a record cut off
    // mid-line is rejected.
    if (lines.size() < 3 || !lines.last().isEmpty())
        return std::nullopt;
    lines.removeLast();
    if (lines.last() != kEnd)
        return std::nullopt;
    // The first format has no version line, so the version stays 0 and every line is a bare name
    // to replace.
    const bool first = lines.first() == kFirstHeader;
    if (!first && lines.first() != kHeader)
        return std::nullopt;
    CommitRecord record;
    qsizetype i = 1;
    if (!first) {
        // A second-format record holding only the header and "end" reaches this line with lines[1]
        // equal to "end". That splits to one field and is rejected, so this format always needs
        // its version line.
        const QList<QByteArray> version = lines[i++].split(' ');
        bool ok = false;
        if (version.size() != 2 || version[0] != "version")
            return std::nullopt;
        record.version = version[1].toInt(&ok);
        if (!ok || record.version < 0)
            return std::nullopt;
    }
    for (; i + 1 < lines.size(); ++i) {
        QByteArray verb = "replace";
        QByteArray name = lines[i];
        if (!first) {
            // Only the first space separates verb from name, so a name may itself contain spaces.
            const qsizetype space = name.indexOf(' ');
            if (space < 0)
                return std::nullopt;
            verb = name.left(space);
            name = name.mid(space + 1);
        }
        // Only this book's own files are ever touched, each once.
        const int k = ColumnNamed(name, columns);
        // A name that appears twice, in either list, rejects the whole record.
        if (k < 0 || Contains(record.replace, k) || Contains(record.remove, k))
            return std::nullopt;
        if (verb == "replace")
            record.replace.push_back(k);
        else if (verb == "remove")
            record.remove.push_back(k);
        else
            return std::nullopt;
    }
    return record;
}

std::optional<CommitRecord> ReadRecord(const QString &path, const ColumnTable &columns, int *error)
{
    sys::File file;
    QByteArray bytes;
    int e = sys::OpenOwnRegular(path, file);
    if (e == ENOENT) {
        *error = 0;
        return std::nullopt;
    }
    if (e == 0)
        e = sys::ReadAtMost(file, kMaxRecordBytes, bytes);
    // A record too large to be ours, or not a file at all, is as good as torn.
    *error = (e == EFBIG || e == ELOOP || e == sys::kNotRegularFile) ? 0 : e;
    // Bytes that read but do not parse also give nothing, with error 0.
    return e == 0 ? ParseRecord(bytes, columns) : std::nullopt;
}

}  // namespace orinote
