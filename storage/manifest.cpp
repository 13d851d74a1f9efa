#include "manifest.h"

#include <zlib.h>

#include <cstring>

namespace orinote {
namespace {

const QByteArray kHeader = "orinote-version 1";
const QByteArray kEnd = "end";

QByteArray Stamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
}

quint32 Crc32(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    // crc32 takes an unsigned int length: feed it in pieces.
    while (left > 0) {
        const uInt piece = static_cast<uInt>(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<quint32>(crc);
}

// Lines end at CR LF, a lone CR or a lone LF; bytes after the last line end
// make one more line.
qint64 CountLines(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    qint64 lines = 0;
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = lf ? lf : end;
        // Lone CRs inside the stretch each end a line; a CR right before the
        // LF belongs to it.
        for (const char *cr = p; (cr = static_cast<const char *>(std::memchr(cr, '\r', static_cast<size_t>(stop - cr))));
             ++cr) {
            if (cr + 1 != lf)
                ++lines;
        }
        if (!lf) {
            lines += stop > p && stop[-1] != '\r';
            break;
        }
        ++lines;
        p = lf + 1;
    }
    return lines;
}

}  // namespace

FileSummary Summarize(QByteArrayView bytes)
{
    return FileSummary{true, CountLines(bytes), bytes.size(), Crc32(bytes)};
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
        text += "file " + name + ' ' + QByteArray::number(f.rows) + ' ' + QByteArray::number(f.bytes) + ' ' +
                QByteArray::number(f.crc, 16) + '\n';
    }
    text += kEnd + '\n';
    return text;
}

std::optional<Manifest> ParseManifest(QByteArrayView bytes, const ColumnTable &columns)
{
    QList<QByteArray> lines = bytes.toByteArray().split('\n');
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
        if (!rowsOk || !bytesOk || !crcOk || f.rows < 0 || f.bytes < 0)
            return std::nullopt;
        manifest.files.push_back(f);
    }
    return manifest;
}

}  // namespace orinote
