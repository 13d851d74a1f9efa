#include "columnfile.h"

#include "cp932.h"

#include <QFile>
#include <QSaveFile>

namespace orinote {
namespace {

void AppendOnOneLine(QString &out, QStringView value)
{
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

}  // namespace

QByteArray EncodeColumn(const QStringList &values, qsizetype rowCount)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < rowCount && i < values.size(); ++i)
        units += values[i].size();
    QString text;
    text.reserve(units + rowCount * 4);
    for (qsizetype i = 0; i < rowCount; ++i) {
        text.append(u'"');
        if (i < values.size())
            AppendOnOneLine(text, values[i]);
        text.append(u"\"\r\n");
    }
    return EncodeCp932(text);
}

QStringList DecodeColumn(QByteArrayView bytes)
{
    // 0x0D, 0x0A and 0x22 never occur inside a two-byte character, so the
    // lines can be split after decoding the whole file at once.
    const QString text = DecodeCp932(bytes);
    const QStringView all(text);
    QStringList values;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        values.append(ValueOfLine(all.sliced(start, end - start)).toString());
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return values;
}

std::optional<FileError> WriteColumnFile(const QString &path, const QStringList &values)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError{path, file.errorString()};
    const QByteArray bytes = EncodeColumn(values);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return FileError{path, file.errorString()};
    return std::nullopt;
}

ReadStatus ReadColumnFile(const QString &path, const std::function<void()> &onOpen,
                          const std::function<void(QString &&)> &onValue)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadStatus::NotOpened;
    onOpen();
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    for (QString &value : DecodeColumn(bytes))
        onValue(std::move(value));
    return failed ? ReadStatus::Failed : ReadStatus::Complete;
}

}  // namespace orinote
