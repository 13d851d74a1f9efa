#include "columnfile.h"

#include "columnmodel.h"
#include "cp932.h"

#include "bookfiles.h"
#include "filereason.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace orinote {
namespace {

// A lambda rather than a function, so that the searches inline it.
constexpr auto IsLineBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };

void AppendOnOneLine(QString &out, QStringView value)
{
    if (std::none_of(value.utf16(), value.utf16() + value.size(), IsLineBreak)) {
        out.append(value);
        return;
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out.append(u' ');
        } else if (c == u'\n') {
            out.append(u' ');
        } else {
            out.append(c);
        }
    }
}

QStringView ValueOfLine(QStringView line)
{
    if (line.isEmpty() || line.front() != u'"')
        return line;
    if (line.size() >= 2 && line.back() == u'"')
        return line.sliced(1, line.size() - 2);
    return line.sliced(1);
}

template <typename Values>
QByteArray EncodeValues(const Values &values, qsizetype rowCount)
{
    const qsizetype available = values.size();
    qsizetype units = 0;
    for (qsizetype i = 0; i < rowCount && i < available; ++i)
        units += QStringView(values.at(i)).size();
    QString text;
    text.reserve(units + rowCount * 4);
    for (qsizetype i = 0; i < rowCount; ++i) {
        text.append(u'"');
        if (i < available)
            AppendOnOneLine(text, values.at(i));
        text.append(u"\"\r\n");
    }
    return EncodeCp932(text);
}

// The values of a decoded column file, one per line, as views into text. A
// line ends at CR LF, a lone LF or a lone CR. 0x0D, 0x0A and 0x22 never occur
// inside a two-byte character, so the lines can be split after decoding.
std::vector<QStringView> ValuesOf(QStringView text)
{
    std::vector<QStringView> values;
    const char16_t *const end = text.utf16() + text.size();
    const char16_t *start = text.utf16();
    while (start < end) {
        const char16_t *stop = std::find_if(start, end, IsLineBreak);
        values.push_back(ValueOfLine(QStringView(start, stop)));
        if (stop < end && *stop == u'\r' && stop + 1 < end && stop[1] == u'\n')
            ++stop;
        start = stop + 1;
    }
    return values;
}

}  // namespace

QByteArray EncodeColumn(const QStringList &values, qsizetype rowCount)
{
    return EncodeValues(values, rowCount);
}

QByteArray EncodeColumn(const ColumnModel &values, qsizetype rowCount)
{
    return EncodeValues(values, rowCount);
}

QStringList DecodeColumn(QByteArrayView bytes)
{
    const QString text = DecodeCp932(bytes);
    QStringList values;
    for (const QStringView value : ValuesOf(text))
        values.append(value.toString());
    return values;
}

std::optional<FileError> WriteColumnFile(const QString &path, const QStringList &values)
{
    const QString destination = ColumnDestination(path);
    const QString staged = NewVersionPath(destination);
    sys::FileStatus status;
    int e = sys::Status(destination, status);
    if (e == 0 && status.exists && !status.regular)
        e = sys::kNotRegularFile;
    if (e == 0)
        e = sys::WriteFileSynced(staged, status.exists ? static_cast<int>(status.mode) : sys::kDefaultMode,
                                 EncodeColumn(values));
    if (e == 0)
        e = sys::Rename(staged, destination);
    if (e == 0)
        e = sys::SyncFolder(QFileInfo(destination).absolutePath());
    if (e != 0) {
        sys::Remove(staged);
        return FileError{path, FileReason(e), e};
    }
    return std::nullopt;
}

ReadStatus ReadColumnFile(const QString &path, const std::function<void(ColumnSize)> &onOpen,
                          const std::function<void(QStringView)> &onValue)
{
    sys::File file;
    if (sys::OpenRegular(path, file) != 0)
        return ReadStatus::NotOpened;
    QByteArray bytes;
    const bool failed = sys::ReadAll(file, bytes) != 0;
    file = sys::File();
    const QString text = DecodeCp932(bytes);
    const std::vector<QStringView> values = ValuesOf(text);
    onOpen(ColumnSize{static_cast<qsizetype>(values.size()), text.size()});
    for (const QStringView value : values)
        onValue(value);
    return failed ? ReadStatus::Failed : ReadStatus::Complete;
}

}  // namespace orinote
