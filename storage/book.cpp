#include "book.h"

#include "cp932.h"

#include <QSaveFile>

namespace orinote {

Book::Book(ColumnTable columns, QDir directory)
    : columns_(std::move(columns)), directory_(std::move(directory))
{
    models_.reserve(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        models_.push_back(std::make_unique<ColumnModel>());
}

QString Book::filePath(int index) const
{
    return directory_.filePath(column(index).fileName);
}

LoadOutcome Book::load()
{
    LoadOutcome outcome;
    for (int k = 0; k < columnCount(); ++k) {
        ColumnModel *const target = model(k);
        ColumnModel::Builder read;
        const ReadStatus status = ReadColumnFile(
            filePath(k),
            [target, &read](ColumnSize size) {
                target->clear();
                read.reserve(size.values, size.units);
            },
            [&read](QStringView value) { read.append(value); });
        if (status == ReadStatus::NotOpened) {
            outcome.stoppedBy = status;
            return outcome;
        }
        target->assign(std::move(read));
        ++outcome.columnsRead;
        if (status == ReadStatus::Failed) {
            outcome.stoppedBy = status;
            return outcome;
        }
    }
    return outcome;
}

std::optional<FileError> Book::save() const
{
    const qsizetype rows = model(0)->rowCount();
    // Uncommitted files are discarded by their destructors, leaving every
    // column file as it was.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    pending.reserve(columns_.size());
    for (int k = 0; k < columnCount(); ++k) {
        auto file = std::make_unique<QSaveFile>(filePath(k));
        if (!file->open(QIODevice::WriteOnly))
            return FileError{column(k).fileName, file->errorString()};
        const QByteArray bytes = EncodeColumn(*model(k), rows);
        if (file->write(bytes) != bytes.size() || !file->flush())
            return FileError{column(k).fileName, file->errorString()};
        pending.push_back(std::move(file));
    }
    for (int k = 0; k < columnCount(); ++k) {
        if (!pending[static_cast<size_t>(k)]->commit())
            return FileError{column(k).fileName, pending[static_cast<size_t>(k)]->errorString()};
    }
    return std::nullopt;
}

void Book::erase() const
{
    QFile::remove(filePath(0));
}

std::optional<UnstorableValue> Book::appendRow(const QStringList &row)
{
    for (int k = 0; k < columnCount() && k < row.size(); ++k) {
        if (const auto bad = FindUnstorable(row[k]))
            return UnstorableValue{k, bad->character};
    }
    for (int k = 0; k < columnCount(); ++k)
        model(k)->append(k < row.size() ? QStringView(row[k]) : QStringView());
    return std::nullopt;
}

QString ConvertedText(const ColumnTable &columns, const QStringList &texts)
{
    QString text;
    for (size_t k = 0; k < columns.size(); ++k) {
        text += columns[k].label;
        if (static_cast<qsizetype>(k) < texts.size())
            text += texts[static_cast<qsizetype>(k)];
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace orinote
