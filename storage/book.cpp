#include "book.h"

#include "cp932.h"
#include "memoryfit.h"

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
    if (auto error = files().recover()) {
        LoadOutcome outcome;
        outcome.stoppedBy = ReadStatus::NotOpened;
        outcome.unrecovered = std::move(error);
        return outcome;
    }
    return readFiles();
}

namespace {

// Appends each value to a column being built.
class BuilderSink : public ColumnSink {
public:
    explicit BuilderSink(ColumnModel::Builder &values) : values_(values) {}
    void piece(QStringView units) override { values_.appendPiece(units); }
    void endValue(QStringView marks) override
    {
        values_.appendPiece(marks);
        values_.endValue();
    }

private:
    ColumnModel::Builder &values_;
};

}  // namespace

ReadStatus Book::readColumn(int index, const QString &path)
{
    // Counted first, so that the column takes exactly the room it needs.
    return readColumn(index, path, MeasureColumnFile(path));
}

ReadStatus Book::readColumn(int index, const QString &path, const std::optional<ColumnSize> &size)
{
    if (!size)
        return ReadStatus::NotOpened;
    ColumnModel *const target = model(index);
    target->clear();
    ColumnModel::Builder read;
    read.reserve(size->values, size->units);
    BuilderSink sink(read);
    const ReadStatus status = ReadColumnValues(path, sink);
    if (status != ReadStatus::NotOpened)
        target->assign(std::move(read));
    return status;
}

LoadOutcome Book::readFiles()
{
    LoadOutcome outcome;
    QStringList paths;
    for (int k = 0; k < columnCount(); ++k)
        paths << filePath(k);
    const MemoryFit fit = CheckMemoryFit(paths);
    if (fit.tooLarge) {
        outcome.stoppedBy = ReadStatus::NotOpened;
        outcome.tooLarge = TooLargeFile{column(*fit.tooLarge).fileName, fit.tooLargeBytes};
        return outcome;
    }
    for (int k = 0; k < columnCount(); ++k) {
        const ReadStatus status = readColumn(k, paths[k], fit.sizes[static_cast<size_t>(k)]);
        if (status == ReadStatus::NotOpened) {
            outcome.stoppedBy = status;
            return outcome;
        }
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
    return files().replace([this, rows](int k) { return EncodeColumn(*model(k), rows); });
}

std::optional<FileError> Book::erase() const
{
    return files().eraseFirst();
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
            text += VisibleText(texts[static_cast<qsizetype>(k)]);
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace orinote
