/*
 * Keeps one list model per column in step with the column files of one folder. Loading is split so
 * it can run off the lists' thread: read() fills one builder per column, and show() then moves
 * them into the models. load() and readFiles() do both halves at once, with or without recovering
 * first. Saves encode each column and hand its bytes to BookFiles::replace, which commits all
 * files together. erase() goes through BookFiles::eraseFirst, and appendRow checks every value
 * before touching any model, so the columns keep equal lengths.
 */
#include "book.h"

#include "cp932.h"
#include "memoryfit.h"

#include <QFileInfo>

namespace orinote {

Book::Book(ColumnTable columns, QDir directory)
    : columns_(std::move(columns)), directory_(std::move(directory))
{
    // Index k in models_ matches column k in columns_.
    models_.reserve(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        models_.push_back(std::make_unique<ColumnModel>());
}

QString Book::filePath(int index) const
{
    return directory_.filePath(column(index).fileName);
}

namespace {

// Appends each value to a column being built; progress gets the file's bytes,
// share by share as the values come, and a stop makes the rest ignored.
class BuilderSink : public ColumnSink {
public:
    BuilderSink(ColumnModel::Builder &values, BookProgress *progress, qint64 bytes, qsizetype expected)
        : values_(values), progress_(progress), bytes_(bytes), expected_(expected)
    {
    }
    void piece(QStringView units) override
    {
        if (!stopped_)
            values_.appendPiece(units);
    }
    void endValue(QStringView marks) override
    {
        if (stopped_)
            return;
        values_.appendPiece(marks);
        values_.endValue();
        // Progress is checked only every 4096 values, and it is scaled by values handed over out
        // of the counted total. For example, a 10,000-byte file of 8192 values reports 5,000 bytes
        // at value 4096 and 5,000 more at 8192.
        if (progress_ && ++handed_ % 4096 == 0) {
            // A stop only makes this sink ignore later values; the caller learns of it from
            // shouldStop() after ReadInto returns.
            stopped_ = progress_->shouldStop();
            // Guards against dividing by zero when the counted file held no values.
            const qint64 share = expected_ > 0 ? bytes_ * handed_ / expected_ : 0;
            progress_->advance(share - reported_);
            reported_ = share;
        }
    }
    void finish()
    {
        // Tops the total up to the file's full size, so a column stopped early still adds its
        // bytes to the progress.
        if (progress_)
            progress_->advance(bytes_ - reported_);
    }

private:
    ColumnModel::Builder &values_;
    BookProgress *const progress_;
    const qint64 bytes_;
    const qsizetype expected_;
    qsizetype handed_ = 0;
    qint64 reported_ = 0;
    bool stopped_ = false;
};

// Reads one column file, counted before (size: empty when it could not be
// opened), into values, which take exactly the room they need.
ReadStatus ReadInto(const QString &path, const std::optional<ColumnSize> &size,
                    std::optional<ColumnModel::Builder> &values, BookProgress *progress)
{
    // The file could not be opened when it was counted, so it is not tried again.
    if (!size) {
        // Still a step: the column is dealt with.
        if (progress)
            progress->advance(0);
        return ReadStatus::NotOpened;
    }
    ColumnModel::Builder read;
    // Sized exactly from the earlier count, so the builder never grows while reading.
    read.reserve(size->values, size->units);
    // The file's size is looked up only when there is progress to report.
    BuilderSink sink(read, progress, progress ? QFileInfo(path).size() : 0, size->values);
    const ReadStatus status = ReadColumnValues(path, sink);
    sink.finish();
    // A file that failed partway still hands back what was read; only NotOpened leaves values
    // empty.
    if (status != ReadStatus::NotOpened)
        values = std::move(read);
    return status;
}

// Guesses a column's encoded size at one byte per unit plus four per row: 100 rows holding 500
// units come to 900 bytes.
qint64 EstimatedBytes(const ColumnModel::Builder &values, qsizetype rows)
{
    return values.units() + 4 * static_cast<qint64>(rows);
}

}  // namespace

LoadOutcome Book::load()
{
    return readAndShow(true);
}

LoadOutcome Book::readFiles()
{
    return readAndShow(false);
}

LoadOutcome Book::readAndShow(bool recover)
{
    LoadedBook loaded = read(recover);
    // Copied first, because show() takes loaded by move.
    const LoadOutcome outcome = loaded.outcome;
    show(std::move(loaded));
    return outcome;
}

ReadStatus Book::readColumn(int index, const QString &path)
{
    // The file is counted first, so the builder can be sized before reading.
    return readColumn(index, path, MeasureColumnFile(path));
}

ReadStatus Book::readColumn(int index, const QString &path, const std::optional<ColumnSize> &counted)
{
    std::optional<ColumnModel::Builder> values;
    const ReadStatus status = ReadInto(path, counted, values, nullptr);
    // A list keeps its old values when the file was not opened.
    if (values)
        model(index)->assign(std::move(*values));
    return status;
}

LoadedBook Book::read(bool recover, BookProgress *progress) const
{
    LoadedBook loaded;
    loaded.columns.resize(columns_.size());
    // When recovery fails, every column stays empty, so show() changes no list.
    if (recover) {
        if (auto error = files().recover()) {
            loaded.outcome.stoppedBy = ReadStatus::NotOpened;
            loaded.outcome.unrecovered = std::move(error);
            return loaded;
        }
    }
    LoadOutcome &outcome = loaded.outcome;
    QStringList paths;
    for (int k = 0; k < columnCount(); ++k)
        paths << filePath(k);
    // Each file is read twice: counted, then read into its column.
    if (progress) {
        for (const QString &path : std::as_const(paths))
            progress->addToTotal(2 * QFileInfo(path).size());
    }
    // Nothing is read when the files would not fit.
    const MemoryFit fit = CheckMemoryFit(paths, progress);
    // A stop clears every column, so nothing partial is shown.
    if (progress && progress->shouldStop()) {
        loaded.stopped = true;
        loaded.columns.clear();
        return loaded;
    }
    // Every column is still empty here, so a file too large changes no list.
    if (fit.tooLarge) {
        outcome.stoppedBy = ReadStatus::NotOpened;
        outcome.tooLarge = TooLargeFile{column(*fit.tooLarge).fileName, fit.tooLargeBytes};
        return loaded;
    }
    for (int k = 0; k < columnCount(); ++k) {
        const ReadStatus status =
            ReadInto(paths[k], fit.sizes[static_cast<size_t>(k)], loaded.columns[static_cast<size_t>(k)], progress);
        if (progress && progress->shouldStop()) {
            loaded.stopped = true;
            loaded.columns.clear();
            return loaded;
        }
        // A file that could not be opened is not counted; the columns read before it are still
        // shown.
        if (status == ReadStatus::NotOpened) {
            outcome.stoppedBy = status;
            return loaded;
        }
        // A failed file is counted because it was opened, and its partial values are shown. With
        // three columns where the second fails, columnsRead is 2, the first two lists are replaced
        // and the third keeps its values.
        ++outcome.columnsRead;
        if (status == ReadStatus::Failed) {
            outcome.stoppedBy = status;
            return loaded;
        }
    }
    return loaded;
}

void Book::show(LoadedBook &&loaded)
{
    if (loaded.stopped)
        return;
    // Bounded by both sizes, because columns may be empty after a stop.
    for (int k = 0; k < columnCount() && k < static_cast<int>(loaded.columns.size()); ++k) {
        if (auto &values = loaded.columns[static_cast<size_t>(k)])
            model(k)->assign(std::move(*values));
    }
}

std::optional<FileError> Book::save() const
{
    // Reads the models directly, with no progress.
    return saveColumns([this](int k) -> const ColumnModel::Builder & { return model(k)->values(); },
                       model(0)->rowCount(), nullptr);
}

std::vector<ColumnModel::Builder> Book::valuesToSave() const
{
    std::vector<ColumnModel::Builder> values;
    values.reserve(models_.size());
    for (const auto &model : models_)
        values.push_back(model->values());
    return values;
}

std::optional<FileError> Book::save(const std::vector<ColumnModel::Builder> &values, BookProgress *progress) const
{
    // The row count comes from the copy's first column, just as save() takes it from the first
    // model.
    const qsizetype rows = values.empty() ? 0 : values.front().size();
    return saveColumns([&values](int k) -> const ColumnModel::Builder & { return values.at(static_cast<size_t>(k)); },
                       rows, progress);
}

std::optional<FileError> Book::saveColumns(const ColumnValues &column, qsizetype rows, BookProgress *progress) const
{
    BookFiles files = this->files();
    if (progress) {
        // What each column will take is known only once it is encoded: start
        // from an estimate and correct it column by column.
        for (int k = 0; k < columnCount(); ++k)
            progress->addToTotal(EstimatedBytes(column(k), rows));
        files.setProgress(progress);
    }
    return files.replace([&](int k, const ByteSink &sink) {
        qint64 made = 0;
        const int e = EncodeColumn(column(k), rows, [&](QByteArrayView piece) {
            made += piece.size();
            return sink(piece);
        });
        // Swaps the estimate for the real size: an estimate of 900 against 750 encoded bytes
        // lowers the total by 150.
        if (e == 0 && progress)
            progress->addToTotal(made - EstimatedBytes(column(k), rows));
        return e;
    });
}

std::optional<FileError> Book::erase(BookProgress *progress) const
{
    BookFiles files = this->files();
    if (progress) {
        // Every column file is read once, for the version's manifest.
        for (int k = 0; k < columnCount(); ++k)
            progress->addToTotal(QFileInfo(filePath(k)).size());
        files.setProgress(progress);
    }
    return files.eraseFirst();
}

std::optional<UnstorableValue> Book::appendRow(const QStringList &row)
{
    // Every value is checked before any is appended. A row with too few values gets empty ones in
    // the remaining columns, and extra values are ignored.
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
        // A missing text leaves the label alone on its line: labels "A:" and "B:" with the texts
        // {"x"} give "A:x\r\nB:\r\n".
        if (static_cast<qsizetype>(k) < texts.size())
            text += VisibleText(texts[static_cast<qsizetype>(k)]);
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace orinote
