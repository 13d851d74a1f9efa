#include "bookfiles.h"

#include "filereason.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace orinote {
namespace {

const QByteArray kRecordHeader = "orinote-commit 1";
const QByteArray kRecordEnd = "end";

QString FolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The columns a whole record names, or nothing when the record is not whole
// (a save that died while writing it).
std::optional<std::vector<int>> ParseRecord(const QByteArray &bytes, const ColumnTable &columns)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || !lines.last().isEmpty())
        return std::nullopt;
    lines.removeLast();
    if (lines.first() != kRecordHeader || lines.last() != kRecordEnd)
        return std::nullopt;
    std::vector<int> named;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString name = QString::fromUtf8(lines[i]);
        int found = -1;
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k].fileName == name)
                found = static_cast<int>(k);
        }
        // Only this book's own files are ever touched.
        if (found < 0 || std::find(named.begin(), named.end(), found) != named.end())
            return std::nullopt;
        named.push_back(found);
    }
    return named;
}

}  // namespace

QString ColumnDestination(const QString &path)
{
    QString destination = path;
    for (int hops = 0; hops < 40 && sys::IsSymlink(destination); ++hops)
        destination = QFileInfo(destination).symLinkTarget();
    return destination;
}

QString NewVersionPath(const QString &destination)
{
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".orinote-new");
}

BookFiles::BookFiles(const ColumnTable &columns, const QDir &folder, StepHook hook)
    : columns_(columns), folder_(folder), hook_(std::move(hook))
{
}

QString BookFiles::columnPath(int column) const
{
    return folder_.filePath(columns_.at(static_cast<size_t>(column)).fileName);
}

QString BookFiles::previousPath(int column) const
{
    return folder_.filePath(HiddenFolderName() + QStringLiteral("/previous/") +
                            columns_.at(static_cast<size_t>(column)).fileName);
}

QString BookFiles::recordPath() const
{
    return folder_.filePath(HiddenFolderName() + QLatin1Char('/') + columns_.front().fileName +
                            QStringLiteral(".commit"));
}

int BookFiles::run(SaveStep step, const QString &path, const std::function<int()> &call) const
{
    if (hook_) {
        if (const int injected = hook_(step, path))
            return injected;
    }
    return call();
}

// The four steps from firstStep on are create, write, sync and close.
int BookFiles::writeSynced(const QString &path, int mode, QByteArrayView bytes, SaveStep firstStep) const
{
    const auto step = [firstStep](int offset) { return static_cast<SaveStep>(static_cast<int>(firstStep) + offset); };
    sys::File file;
    int e = run(step(0), path, [&] { return sys::CreateFile(path, mode, file); });
    if (e == 0)
        e = run(step(1), path, [&] { return sys::WriteAll(file, bytes); });
    if (e == 0)
        e = run(step(2), path, [&] { return sys::SyncData(file); });
    if (e == 0)
        e = run(step(3), path, [&] { return sys::Close(file); });
    return e;
}

std::optional<FileError> BookFiles::syncFolder(SaveStep step, const QString &folder, bool committed) const
{
    if (const int e = run(step, folder, [&] { return sys::SyncFolder(folder); }))
        return errorAt(folder, e, committed);
    return std::nullopt;
}

FileError BookFiles::errorAt(const QString &path, int code, bool committed) const
{
    QString name = folder_.relativeFilePath(path);
    if (name.isEmpty() || name == QStringLiteral("."))
        name = folder_.absolutePath();
    return FileError{name, FileReason(code), code, committed};
}

std::optional<FileError> BookFiles::makeFolders() const
{
    const QString hidden = folder_.filePath(HiddenFolderName());
    for (const QString &path : {hidden, hidden + QStringLiteral("/previous")}) {
        if (sys::Exists(path))
            continue;
        if (const int e = run(SaveStep::MakeFolder, path, [&] { return sys::MakeFolder(path); }))
            return errorAt(path, e);
        const QString parent = FolderOf(path);
        if (auto error = syncFolder(SaveStep::SyncNewFolder, parent, false))
            return error;
    }
    return std::nullopt;
}

std::optional<FileError> BookFiles::checkReplaceable(int column, int &mode) const
{
    const QString destination = ColumnDestination(columnPath(column));
    sys::FileStatus status;
    int e = sys::Status(destination, status);
    if (e == 0 && status.exists && !status.regular)
        e = sys::kNotRegularFile;
    // A file the user made read-only is not written behind their back.
    if (e == 0 && status.exists)
        e = sys::CheckWritable(destination);
    if (e != 0)
        return errorAt(columnPath(column), e);
    mode = status.exists ? static_cast<int>(status.mode) : sys::kDefaultMode;
    return std::nullopt;
}

std::optional<FileError> BookFiles::commit(const std::vector<int> &columns,
                                           const std::function<int(int column, QByteArray &bytes)> &bytesOf) const
{
    // An earlier save that cannot be finished stops this one before it starts.
    if (auto error = recover())
        return FileError{error->fileName, error->reason, error->code, false};
    std::vector<int> modes;
    for (const int k : columns) {
        int mode = 0;
        if (auto error = checkReplaceable(k, mode))
            return error;
        modes.push_back(mode);
    }
    if (auto error = makeFolders())
        return error;

    // Until the record is on disk, a failure undoes everything. Should the
    // undo fail while the record is still there, recovery will finish it.
    auto failed = [this](const QString &path, int code) {
        const bool committed = undo().has_value() && readRecord().has_value();
        return errorAt(path, code, committed);
    };

    std::set<QString> newFolders;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int k = columns[i];
        const QString path = columnPath(k);
        const QString staged = NewVersionPath(ColumnDestination(path));
        newFolders.insert(FolderOf(staged));
        QByteArray bytes;
        if (const int e = bytesOf(k, bytes))
            return failed(path, e);
        if (const int e = writeSynced(staged, modes[i], bytes, SaveStep::CreateNew))
            return failed(path, e);
    }
    for (const QString &folder : newFolders) {
        if (const int e = run(SaveStep::SyncNewFolder, folder, [&] { return sys::SyncFolder(folder); }))
            return failed(folder, e);
    }

    QByteArray record = kRecordHeader + '\n';
    for (const int k : columns)
        record += columns_[static_cast<size_t>(k)].fileName.toUtf8() + '\n';
    record += kRecordEnd + '\n';
    const QString recordFile = recordPath();
    const QString hidden = FolderOf(recordFile);
    if (const int e = writeSynced(recordFile, sys::kDefaultMode, record, SaveStep::CreateRecord))
        return failed(recordFile, e);
    if (const int e = run(SaveStep::SyncRecordFolder, hidden, [&] { return sys::SyncFolder(hidden); }))
        return failed(hidden, e);

    return finish(columns);
}

std::optional<FileError> BookFiles::keepPrevious(int column, const QString &current) const
{
    const QString previous = previousPath(column);
    if (const int e = run(SaveStep::RemovePrevious, previous, [&] { return sys::Remove(previous); }))
        return errorAt(previous, e, true);
    const int e = run(SaveStep::KeepPrevious, previous, [&] {
        const int linked = sys::Link(current, previous);
        if (!sys::CannotLink(linked))
            return linked;
        // A file system without hard links (FAT on a USB stick) gets a copy.
        sys::File from;
        QByteArray bytes;
        sys::FileStatus status;
        int copied = sys::OpenRegular(current, from);
        if (copied == 0)
            copied = sys::ReadAll(from, bytes);
        if (copied == 0)
            copied = sys::Status(current, status);
        return copied != 0 ? copied : sys::WriteFileSynced(previous, static_cast<int>(status.mode), bytes);
    });
    if (e != 0)
        return errorAt(previous, e, true);
    return std::nullopt;
}

// Idempotent: a column whose new file is gone was already replaced, so a
// save can be finished from wherever it stopped, as often as it takes.
std::optional<FileError> BookFiles::finish(const std::vector<int> &columns) const
{
    std::vector<int> pending;
    for (const int k : columns) {
        if (sys::Exists(NewVersionPath(ColumnDestination(columnPath(k)))))
            pending.push_back(k);
    }
    // The replaced versions are kept on disk before any of them is replaced.
    if (!pending.empty())
        if (auto error = makeFolders())
            return FileError{error->fileName, error->reason, error->code, true};
    for (const int k : pending) {
        const QString destination = ColumnDestination(columnPath(k));
        if (sys::Exists(destination))
            if (auto error = keepPrevious(k, destination))
                return error;
    }
    const QString previousFolder = FolderOf(previousPath(0));
    if (!pending.empty())
        if (auto error = syncFolder(SaveStep::SyncPreviousFolder, previousFolder, true))
            return error;

    std::set<QString> replacedFolders;
    for (const int k : pending) {
        const QString destination = ColumnDestination(columnPath(k));
        const QString staged = NewVersionPath(destination);
        replacedFolders.insert(FolderOf(destination));
        if (const int e = run(SaveStep::Replace, destination, [&] { return sys::Rename(staged, destination); }))
            return errorAt(columnPath(k), e, true);
    }
    for (const QString &folder : replacedFolders) {
        if (auto error = syncFolder(SaveStep::SyncBookFolder, folder, true))
            return error;
    }

    const QString record = recordPath();
    if (const int e = run(SaveStep::RemoveRecord, record, [&] { return sys::Remove(record); }))
        return errorAt(record, e, true);
    const QString hidden = FolderOf(record);
    if (auto error = syncFolder(SaveStep::SyncRecordFolderAgain, hidden, true))
        return error;
    return std::nullopt;
}

// Removes the record and the new files of a save that never committed; only
// files of exactly those names are touched. The record goes first, and for
// good, so that recovery can never find it naming files already removed.
std::optional<FileError> BookFiles::undo() const
{
    const QString record = recordPath();
    if (sys::Exists(record)) {
        if (const int e = run(SaveStep::RemoveRecord, record, [&] { return sys::Remove(record); }))
            return errorAt(record, e);
        const QString hidden = FolderOf(record);
        if (auto error = syncFolder(SaveStep::SyncRecordFolderAgain, hidden, false))
            return error;
    }
    std::set<QString> folders;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        const QString staged = NewVersionPath(ColumnDestination(columnPath(k)));
        if (!sys::Exists(staged))
            continue;
        if (const int e = run(SaveStep::RemoveNew, staged, [&] { return sys::Remove(staged); }))
            return errorAt(staged, e);
        folders.insert(FolderOf(staged));
    }
    for (const QString &folder : folders) {
        if (auto error = syncFolder(SaveStep::SyncBookFolder, folder, false))
            return error;
    }
    return std::nullopt;
}

std::optional<FileError> BookFiles::recover() const
{
    const QString record = recordPath();
    if (!sys::Exists(record)) {
        if (!hasUnfinishedSave())
            return std::nullopt;
        return undo();
    }
    int e = 0;
    if (const auto named = readRecord(&e))
        return finish(*named);
    if (e != 0)
        return errorAt(record, e);
    return undo();
}

std::optional<std::vector<int>> BookFiles::readRecord(int *error) const
{
    sys::File file;
    QByteArray bytes;
    int e = sys::OpenRegular(recordPath(), file);
    if (e == 0)
        e = sys::ReadAll(file, bytes);
    if (error)
        *error = e;
    return e == 0 ? ParseRecord(bytes, columns_) : std::nullopt;
}

bool BookFiles::hasUnfinishedSave() const
{
    if (sys::Exists(recordPath()))
        return true;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        if (sys::Exists(NewVersionPath(ColumnDestination(columnPath(k)))))
            return true;
    }
    return false;
}

std::optional<FileError> BookFiles::replace(const std::function<QByteArray(int column)> &bytesOf) const
{
    std::vector<int> all;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k)
        all.push_back(k);
    return commit(all, [&](int k, QByteArray &bytes) {
        bytes = bytesOf(k);
        return 0;
    });
}

std::optional<FileError> BookFiles::restorePrevious(QStringList *restored) const
{
    if (auto error = recover())
        return error;
    std::vector<int> kept;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        if (sys::Exists(previousPath(k)))
            kept.push_back(k);
    }
    if (!kept.empty()) {
        auto error = commit(kept, [this](int k, QByteArray &bytes) {
            sys::File file;
            const int e = sys::OpenRegular(previousPath(k), file);
            return e != 0 ? e : sys::ReadAll(file, bytes);
        });
        if (error)
            return error;
    }
    if (restored) {
        restored->clear();
        for (const int k : kept)
            restored->append(columns_[static_cast<size_t>(k)].fileName);
    }
    return std::nullopt;
}

std::optional<FileError> BookFiles::eraseFirst() const
{
    if (auto error = recover())
        return error;
    const QString path = columnPath(0);
    if (!sys::Exists(path))
        return std::nullopt;
    if (auto error = makeFolders())
        return error;
    // The whole book as it was is kept, not the first file alone: restoring
    // must never put the erased first file beside older versions of the rest.
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        const QString current = ColumnDestination(columnPath(k));
        if (!sys::Exists(current))
            continue;
        if (auto error = keepPrevious(k, current))
            return FileError{error->fileName, error->reason, error->code, false};
    }
    const QString previousFolder = FolderOf(previousPath(0));
    if (auto error = syncFolder(SaveStep::SyncPreviousFolder, previousFolder, false))
        return error;
    if (const int e = run(SaveStep::RemoveFirst, path, [&] { return sys::Remove(path); }))
        return errorAt(path, e);
    const QString folder = FolderOf(path);
    if (auto error = syncFolder(SaveStep::SyncBookFolder, folder, false))
        return error;
    return std::nullopt;
}

std::optional<FileError> RecoverBook(const ColumnTable &columns, const QDir &dir)
{
    return BookFiles(columns, dir).recover();
}

bool HasUnfinishedSave(const ColumnTable &columns, const QDir &dir)
{
    return BookFiles(columns, dir).hasUnfinishedSave();
}

std::optional<FileError> RestorePrevious(const ColumnTable &columns, const QDir &dir, QStringList *restored)
{
    return BookFiles(columns, dir).restorePrevious(restored);
}

}  // namespace orinote
