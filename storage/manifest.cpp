/*
 * Builds and reads the summaries that show a kept column file is unchanged, and the manifest text
 * that records them. Summing carries a CRC-32, a byte count and a line count across pieces.
 * FileComparison reads a file through a 256 KiB buffer into Summing while matching it against
 * bytes given to compare; finish reads the rest. FormatManifest writes a header, the saved and
 * kept times in UTC, the change kind, one line per column in column order, and "end".
 * ParseManifest accepts only that exact shape for the same columns.
 */
#include "manifest.h"

#include "sysfile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orinote {
namespace {

const QByteArray kHeader = "orinote-version 1";
const QByteArray kEnd = "end";

QByteArray Stamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
}

}  // namespace

// crc32 called with a null buffer returns the starting value zlib expects.
Summing::Summing() : crc_(crc32(0L, Z_NULL, 0)) {}

void Summing::add(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size()));
    size_ += bytes.size();
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // A CR that ended the last piece was held back. If this piece does not start with LF, that CR
    // stood alone and ends a line; otherwise the LF counts it. For "a\r" then "\nb", only the LF
    // is counted.
    if (crBefore_ && *p != '\n')
        ++lines_;
    for (; p < end; ++p) {
        if (*p == '\n')
            ++lines_;
        else if (*p == '\r' && p + 1 < end && p[1] != '\n')
            ++lines_;
    }
    last_ = end[-1];
    crBefore_ = last_ == '\r';
}

FileSummary Summing::finish() const
{
    // For "a\r\nb", the LF gives 1 and the trailing 'b' adds 1, making 2. For "a\r", the held CR
    // gives 1. Empty input gives 0.
    const qint64 lines = lines_ + (crBefore_ ? 1 : 0) + (size_ > 0 && last_ != '\r' && last_ != '\n' ? 1 : 0);
    return FileSummary{true, lines, size_, static_cast<quint32>(crc_)};
}

FileComparison::FileComparison(const sys::File &file, BookProgress *progress)
    : file_(file), progress_(progress), buffer_(1 << 18, Qt::Uninitialized)
{
}

int FileComparison::readSome(qsizetype most, qsizetype &got)
{
    // Never asks for more than the buffer holds, whatever most is.
    if (const int e = sys::ReadSome(file_, buffer_.data(), std::min(most, buffer_.size()), got))
        return e;
    summing_.add(QByteArrayView(buffer_.constData(), got));
    if (progress_ && got > 0) {
        progress_->advance(got);
        if (progress_->shouldStop())
            return ECANCELED;
    }
    return 0;
}

int FileComparison::compare(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !differs_) {
        qsizetype got = 0;
        if (const int e = readSome(bytes.size(), got))
            return e;
        // A read of zero bytes before the given bytes run out means the file is shorter. Once
        // differs_ is set, the loop ends, later compare calls read nothing, and finish reads the
        // rest only for the summary.
        differs_ = got == 0 || bytes.first(got) != QByteArrayView(buffer_.constData(), got);
        bytes = bytes.sliced(got);
    }
    return 0;
}

int FileComparison::finish(FileSummary &out, bool &same)
{
    // got starts at 1 only to enter the loop, which ends at the first read that returns no bytes.
    for (qsizetype got = 1; got > 0;) {
        if (const int e = readSome(buffer_.size(), got))
            return e;
        // Any byte left after the compared bytes means the file is longer.
        differs_ = differs_ || got > 0;
    }
    out = summing_.finish();
    same = !differs_;
    return 0;
}

FileSummary Summarize(QByteArrayView bytes)
{
    Summing summing;
    // crc32 takes an unsigned int length: fed in pieces.
    for (qsizetype at = 0; at < bytes.size(); at += 1 << 30)
        summing.add(bytes.sliced(at, std::min<qsizetype>(bytes.size() - at, 1 << 30)));
    return summing.finish();
}

int SummarizeFile(const sys::File &file, FileSummary &out)
{
    bool same = false;
    // Nothing is compared, so same is ignored and only the summary is used.
    return FileComparison(file).finish(out, same);
}

QString ChangeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Erase:
        return QStringLiteral("erase");
    case ChangeKind::Restore:
        return QStringLiteral("restore");
    case ChangeKind::Save:
        break;
    }
    return QStringLiteral("save");
}

QByteArray FormatManifest(const Manifest &manifest, const ColumnTable &columns)
{
    QByteArray text = kHeader + '\n';
    text += "saved " + Stamp(manifest.saved) + '\n';
    text += "kept " + Stamp(manifest.kept) + '\n';
    text += "by " + ChangeKindName(manifest.keptBy).toLatin1() + '\n';
    for (size_t k = 0; k < columns.size(); ++k) {
        const FileSummary &f = manifest.files.at(k);
        const QByteArray name = columns[k].fileName.toUtf8();
        if (!f.present) {
            text += "missing " + name + '\n';
            continue;
        }
        // The CRC is written in lowercase hex without leading zeros; ParseManifest reads it back
        // in base 16.
        text += "file " + name + ' ' + QByteArray::number(f.rows) + ' ' + QByteArray::number(f.bytes) + ' ' +
                QByteArray::number(f.crc, 16) + '\n';
    }
    text += kEnd + '\n';
    return text;
}

std::optional<Manifest> ParseManifest(QByteArrayView bytes, const ColumnTable &columns)
{
    QList<QByteArray> lines = bytes.toByteArray().split('\n');
    // The lines are the header, saved, kept, by, one per column and end, plus an empty piece after
    // the final newline: columns + 6 pieces. With two columns that is 8 pieces, the last one
    // empty.
    if (lines.size() != static_cast<qsizetype>(columns.size()) + 6 || !lines.last().isEmpty())
        return std::nullopt;
    if (lines[0] != kHeader || lines[lines.size() - 2] != kEnd)
        return std::nullopt;
    Manifest manifest;
    const auto field = [](const QByteArray &line, const char *key) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(key) + ' ';
        if (!line.startsWith(prefix))
            return std::nullopt;
        return line.mid(prefix.size());
    };
    const auto saved = field(lines[1], "saved");
    const auto kept = field(lines[2], "kept");
    const auto by = field(lines[3], "by");
    if (!saved || !kept || !by)
        return std::nullopt;
    // Stamp wrote UTC with milliseconds in ISO form, so the same format reads the times back.
    manifest.saved = QDateTime::fromString(QString::fromLatin1(*saved), Qt::ISODateWithMs);
    manifest.kept = QDateTime::fromString(QString::fromLatin1(*kept), Qt::ISODateWithMs);
    if (!manifest.saved.isValid() || !manifest.kept.isValid())
        return std::nullopt;
    if (*by == "erase")
        manifest.keptBy = ChangeKind::Erase;
    else if (*by == "restore")
        manifest.keptBy = ChangeKind::Restore;
    else if (*by != "save")
        return std::nullopt;
    for (size_t k = 0; k < columns.size(); ++k) {
        const QList<QByteArray> parts = lines[static_cast<qsizetype>(k) + 4].split(' ');
        const QByteArray name = columns[k].fileName.toUtf8();
        FileSummary f;
        if (parts.size() == 2 && parts[0] == "missing" && parts[1] == name) {
            manifest.files.push_back(f);
            continue;
        }
        bool rowsOk = false, bytesOk = false, crcOk = false;
        if (parts.size() != 5 || parts[0] != "file" || parts[1] != name)
            return std::nullopt;
        f.present = true;
        f.rows = parts[2].toLongLong(&rowsOk);
        f.bytes = parts[3].toLongLong(&bytesOk);
        f.crc = parts[4].toUInt(&crcOk, 16);
        // toLongLong and toUInt fail on text that is not a number or that overflows; negative
        // counts are refused as well.
        if (!rowsOk || !bytesOk || !crcOk || f.rows < 0 || f.bytes < 0)
            return std::nullopt;
        manifest.files.push_back(f);
    }
    return manifest;
}

}  // namespace orinote
