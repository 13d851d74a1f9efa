#pragma once

#include "bookfiles.h"
#include "bookprogress.h"
#include "columnfile.h"
#include "columnmodel.h"
#include "bookcolumn.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orinote {

// A column file that would not fit in memory.
struct TooLargeFile {
    QString fileName;
    qint64 bytes = 0;
};

// How far a load got. Windows say only when a file was too large to read;
// tests and tools look at the rest.
struct LoadOutcome {
    int columnsRead = 0;  // columns whose file was opened
    ReadStatus stoppedBy = ReadStatus::Complete;
    std::optional<FileError> unrecovered;  // an unfinished save blocked the load
    std::optional<TooLargeFile> tooLarge;  // nothing was read: the files would not fit
};

// A load read apart from the lists, so that it can run on another thread and
// be shown only once it is whole: each column whose file was opened, in order.
struct LoadedBook {
    LoadOutcome outcome;
    std::vector<std::optional<ColumnModel::Builder>> columns;
    bool stopped = false;  // stopped on request: nothing to show
};

// A value that cannot be registered because its file could not store it.
struct UnstorableValue {
    int column;
    QString character;
};

// One book: a fixed table of columns, the values of each column as a model a
// list view can show, and the column files in one directory.
class Book {
public:
    explicit Book(ColumnTable columns, QDir directory = QDir(QStringLiteral(".")));

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const BookColumn &column(int index) const { return columns_.at(static_cast<size_t>(index)); }
    ColumnModel *model(int index) const { return models_.at(static_cast<size_t>(index)).get(); }
    QStringList values(int index) const { return model(index)->stringList(); }
    QString filePath(int index) const;

    // Each of these first finishes or undoes a save that a crash interrupted,
    // so that they only ever see a whole book. That recovery writes, so only
    // a program holding the folder's lock may call them.

    // Column by column until a file cannot be opened or fails to read; a column
    // is replaced only once its file is open. Files that would not fit in
    // memory are not read at all.
    LoadOutcome load();
    // The same reading without the recovery, for a reader that does not hold
    // the folder and so must not write.
    LoadOutcome readFiles();
    // One column from the file at path: its list is replaced only once the
    // file is open, and keeps what it held when it cannot be opened.
    ReadStatus readColumn(int index, const QString &path);
    // The same for a file already counted (CheckMemoryFit's sizes), which
    // spares reading it once more to count it; empty: it could not be opened.
    ReadStatus readColumn(int index, const QString &path, const std::optional<ColumnSize> &counted);

    // load() in two halves: the reading, which touches no list and may run
    // on another thread (recovering first unless told not to), and the
    // showing, on the lists' thread. progress counts the column files' bytes
    // twice, as each is first counted and then read, and stops the reading
    // when asked.
    LoadedBook read(bool recover, BookProgress *progress = nullptr) const;
    void show(LoadedBook &&loaded);

    // All or nothing, across a crash too: every file gets the first column's
    // row count, and the book it replaces is kept as a version.
    std::optional<FileError> save() const;
    // The same from a copy of the values, which may be saved on another
    // thread. The copy shares the lists' text, so it is cheap to take.
    std::vector<ColumnModel::Builder> valuesToSave() const;
    std::optional<FileError> save(const std::vector<ColumnModel::Builder> &values,
                                  BookProgress *progress = nullptr) const;

    // Removes the first column's file only, all or nothing, keeping the
    // book as it was as a version; a missing file is no error. It touches
    // no list, so it may run on another thread: progress counts the bytes
    // read to keep the version and stops the erase before its commit point.
    std::optional<FileError> erase(BookProgress *progress = nullptr) const;

    BookFiles files() const { return BookFiles(columns_, directory_, stepHook_); }
    // Lets a test fail or stop a change at any step on disk.
    void setStepHook(StepHook hook) { stepHook_ = std::move(hook); }

    // Appends one value to the end of each column, or nothing at all when a
    // value holds a character the files cannot store.
    std::optional<UnstorableValue> appendRow(const QStringList &row);

private:
    LoadOutcome readAndShow(bool recover);
    // Both saves: column k's values, every file cut or padded to rows.
    using ColumnValues = std::function<const ColumnModel::Builder &(int k)>;
    std::optional<FileError> saveColumns(const ColumnValues &column, qsizetype rows, BookProgress *progress) const;

    ColumnTable columns_;
    QDir directory_;
    std::vector<std::unique_ptr<ColumnModel>> models_;
    StepHook stepHook_;
};

// The converted text: for each column its label and the given text as a
// person sees it, each line ending in CR LF, the last one included.
QString ConvertedText(const ColumnTable &columns, const QStringList &texts);

}  // namespace orinote
