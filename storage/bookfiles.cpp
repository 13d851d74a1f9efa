#include "bookfiles.h"

#include "commitrecord.h"
#include "filereason.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

namespace orinote {
namespace {

QString FolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

bool Contains(const std::vector<int> &list, int k)
{
    return std::find(list.begin(), list.end(), k) != list.end();
}


// Stages one column's new bytes beside its file. They are made once, a
// piece at a time, and compared with the current file as they come; only
// once they differ is the staged file made, with the bytes that matched
// copied from the current file. So nothing is made twice, and a column
// whose bytes would not change is never written.
class ColumnStaging {
public:
    ColumnStaging(const StepRunner &steps, const QString &staged, int mode, const sys::File *current,
                  FileComparison *comparison, BookProgress *progress)
        : steps_(steps), staged_(staged), mode_(mode), current_(current), comparison_(comparison),
          progress_(progress)
    {
    }

    int take(QByteArrayView piece)
    {
        if (progress_ && progress_->shouldStop())
            return ECANCELED;
        if (!out_.isOpen()) {
            if (comparison_) {
                if (const int read = comparison_->compare(piece))
                    return read;
            }
            if (comparison_ && !comparison_->differs()) {
                matched_ += piece.size();
                return advance(piece.size());
            }
            if (const int e = open())
                return e;
        }
        if (const int e = sys::WriteAll(out_, piece))
            return e;
        return advance(piece.size());
    }

    // Once every piece is taken and the current file is known to differ:
    // stages what matched if nothing is staged yet (the current file was
    // longer, or there is none), then syncs and closes.
    int finish()
    {
        int e = out_.isOpen() ? 0 : open();
        if (e == 0)
            e = steps_.run(SaveStep::SyncNew, staged_, [&] { return sys::SyncData(out_); });
        if (e == 0)
            e = steps_.run(SaveStep::CloseNew, staged_, [&] { return sys::Close(out_); });
        return e;
    }

private:
    int open()
    {
        int e = steps_.run(SaveStep::CreateNew, staged_, [&] { return sys::CreateFile(staged_, mode_, out_); });
        if (e == 0) {
            e = steps_.run(SaveStep::WriteNew, staged_,
                           [&] { return matched_ > 0 ? sys::CopyStart(*current_, matched_, out_) : 0; });
        }
        return e;
    }

    int advance(qint64 bytes)
    {
        if (progress_)
            progress_->advance(bytes);
        return 0;
    }

    const StepRunner &steps_;
    const QString staged_;
    const int mode_;
    const sys::File *const current_;
    FileComparison *const comparison_;
    BookProgress *const progress_;
    sys::File out_;
    qint64 matched_ = 0;  // bytes made so far that are the current file's
};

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
    : columns_(columns), folder_(folder), steps_(std::move(hook))
{
}

QString BookFiles::columnPath(int column) const
{
    return folder_.filePath(columns_.at(static_cast<size_t>(column)).fileName);
}

QString BookFiles::recordPath() const
{
    return HiddenPath(folder_, columns_.front().fileName + QStringLiteral(".commit"));
}

bool BookFiles::hiddenFolderIsOurs() const
{
    return CheckOwnFolder(HiddenPath(folder_)) == 0;
}

std::optional<FileError> BookFiles::syncFolder(SaveStep step, const QString &folder, bool committed) const
{
    if (const int e = steps_.syncFolder(step, folder))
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

std::optional<FileError> BookFiles::makeFolder(const QString &path) const
{
    if (const int e = CheckOwnFolder(path))
        return errorAt(path, e);
    if (sys::Exists(path))
        return std::nullopt;
    if (const int e = steps_.run(SaveStep::MakeFolder, path, [&] { return sys::MakeFolder(path); }))
        return errorAt(path, e);
    return syncFolder(SaveStep::SyncNewFolder, FolderOf(path), false);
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

std::optional<FileError> BookFiles::commit(const Change &change) const
{
    // An earlier change that cannot be finished stops this one before it starts.
    if (auto error = recover())
        return FileError{error->fileName, error->reason, error->code, false};
    const VersionStore store = this->store();
    QString notOurs;
    if (const int e = store.reachable(&notOurs))
        return errorAt(notOurs, e);
    std::vector<int> modes(columns_.size(), sys::kDefaultMode);
    for (const int k : change.replace) {
        if (auto error = checkReplaceable(k, modes[static_cast<size_t>(k)]))
            return error;
    }

    // Until the record is on disk, a failure undoes everything. Should the
    // undo fail while the record is still there, recovery will finish it.
    auto failed = [this](const QString &path, int code) {
        const bool committed = undo().has_value() && sys::Exists(recordPath());
        return errorAt(path, code, committed);
    };

    const int count = static_cast<int>(columns_.size());
    Manifest manifest;
    manifest.kept = QDateTime::currentDateTimeUtc();
    manifest.keptBy = change.kind;
    manifest.files.resize(columns_.size());
    std::vector<QString> current(columns_.size());
    qint64 newest = 0;
    CommitRecord record;
    std::set<QString> newFolders;
    for (int k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(k);
        current[i] = ColumnDestination(columnPath(k));
        const bool changing = Contains(change.replace, k) || Contains(change.remove, k);
        // What is there now is read once, a piece at a time: for the
        // version's manifest, and, against the new bytes as they are made,
        // to leave alone a file whose bytes would not change. Neither the
        // old bytes nor the new are ever held whole.
        const bool replacing = Contains(change.replace, k);
        if (progress_ && progress_->shouldStop())
            return failed(columnPath(k), ECANCELED);
        sys::File file;
        int e = sys::OpenRegular(current[i], file);
        std::optional<FileComparison> comparison;
        // A column the change keeps counts as it is read for the version;
        // one it replaces counts its new bytes.
        if (e == 0)
            comparison.emplace(file, replacing ? nullptr : progress_);
        std::optional<ColumnStaging> staging;
        if (replacing) {
            staging.emplace(steps_, NewVersionPath(current[i]), modes[i], &file, comparison ? &*comparison : nullptr,
                            progress_);
            if (const int made = change.bytesOf(k, [&staging](QByteArrayView piece) { return staging->take(piece); }))
                return failed(columnPath(k), made);
        }
        bool same = false;
        if (comparison)
            e = comparison->finish(manifest.files[i], same);
        sys::FileStatus status;
        if (e == 0)
            e = sys::Status(current[i], status);
        if (progress_ && progress_->shouldStop())
            return failed(columnPath(k), ECANCELED);
        if (e == 0) {
            newest = std::max(newest, status.modified);
        } else {
            manifest.files[i] = FileSummary();
            if (e != ENOENT && changing)
                return failed(columnPath(k), e);
        }
        if (Contains(change.remove, k) && manifest.files[i].present)
            record.remove.push_back(k);
        if (!replacing)
            continue;
        if (manifest.files[i].present && same)
            continue;
        // What matched is copied from the current file, still open here.
        if (const int put = staging->finish())
            return failed(columnPath(k), put);
        newFolders.insert(FolderOf(NewVersionPath(current[i])));
        record.replace.push_back(k);
    }
    if (record.replace.empty() && record.remove.empty())
        return std::nullopt;
    for (const QString &folder : newFolders) {
        if (const int e = steps_.syncFolder(SaveStep::SyncNewFolder, folder))
            return failed(folder, e);
    }

    if (auto error = makeFolder(HiddenPath(folder_)))
        return failed(error->fileName, error->code);
    const bool anythingToKeep = std::any_of(manifest.files.begin(), manifest.files.end(),
                                            [](const FileSummary &f) { return f.present; });
    if (anythingToKeep) {
        for (const QString &path : {HiddenPath(folder_, QStringLiteral("versions")), store.root()}) {
            if (auto error = makeFolder(path))
                return failed(path, error->code);
        }
        manifest.saved = QDateTime::fromMSecsSinceEpoch(newest, Qt::UTC);
        record.version = store.nextNumber();
        QString path;
        if (const int e = store.stage(record.version, manifest, current, &path))
            return failed(path, e);
    }

    const QString recordFile = recordPath();
    // The last moment a stop leaves the book as it was.
    if (progress_ && progress_->shouldStop())
        return failed(recordFile, ECANCELED);
    if (const int e = steps_.writeSynced(recordFile, sys::kDefaultMode, FormatRecord(record, columns_),
                                         SaveStep::CreateRecord))
        return failed(recordFile, e);
    if (const int e = steps_.syncFolder(SaveStep::SyncRecordFolder, FolderOf(recordFile)))
        return failed(FolderOf(recordFile), e);
    if (progress_)
        progress_->markCommitted();

    if (auto error = finish(record))
        return error;
    // The change is whole; a history that cannot be trimmed now is trimmed
    // by the next change.
    store.prune(QDateTime::currentDateTime());
    return std::nullopt;
}

// Idempotent: a version already published, a column whose new file is gone
// or a removed file that is gone was already dealt with, so a change can be
// finished from wherever it stopped, as often as it takes.
std::optional<FileError> BookFiles::finish(const CommitRecord &record) const
{
    const VersionStore store = this->store();
    if (record.version > 0) {
        if (const int e = store.publish(record.version))
            return errorAt(store.path(record.version), e, true);
    }
    std::set<QString> changedFolders;
    for (const int k : record.replace) {
        const QString destination = ColumnDestination(columnPath(k));
        const QString staged = NewVersionPath(destination);
        if (!sys::Exists(staged))
            continue;
        changedFolders.insert(FolderOf(destination));
        if (const int e = steps_.run(SaveStep::Replace, destination, [&] { return sys::Rename(staged, destination); }))
            return errorAt(columnPath(k), e, true);
    }
    for (const int k : record.remove) {
        const QString path = columnPath(k);
        if (!sys::Exists(path))
            continue;
        changedFolders.insert(FolderOf(path));
        if (const int e = steps_.run(SaveStep::RemoveColumn, path, [&] { return sys::Remove(path); }))
            return errorAt(path, e, true);
    }
    for (const QString &folder : changedFolders) {
        if (auto error = syncFolder(SaveStep::SyncBookFolder, folder, true))
            return error;
    }

    const QString recordFile = recordPath();
    if (const int e = steps_.run(SaveStep::RemoveRecord, recordFile, [&] { return sys::Remove(recordFile); }))
        return errorAt(recordFile, e, true);
    return syncFolder(SaveStep::SyncRecordFolderAgain, FolderOf(recordFile), true);
}

// Removes the record and everything an uncommitted change made; only files
// and folders of exactly those names are touched. The record goes first, and
// for good, so that recovery can never find it naming files already removed.
std::optional<FileError> BookFiles::undo() const
{
    const QString record = recordPath();
    if (hiddenFolderIsOurs() && sys::Exists(record)) {
        if (const int e = steps_.run(SaveStep::RemoveRecord, record, [&] { return sys::Remove(record); }))
            return errorAt(record, e);
        if (auto error = syncFolder(SaveStep::SyncRecordFolderAgain, FolderOf(record), false))
            return error;
    }
    std::set<QString> folders;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        const QString staged = NewVersionPath(ColumnDestination(columnPath(k)));
        if (!sys::Exists(staged))
            continue;
        if (const int e = steps_.run(SaveStep::RemoveNew, staged, [&] { return sys::Remove(staged); }))
            return errorAt(staged, e);
        folders.insert(FolderOf(staged));
    }
    for (const QString &folder : folders) {
        if (auto error = syncFolder(SaveStep::SyncBookFolder, folder, false))
            return error;
    }
    QString path;
    if (const int e = store().removeLeftovers(false, &path))
        return errorAt(path, e);
    return std::nullopt;
}

std::optional<FileError> BookFiles::recover() const
{
    if (hiddenFolderIsOurs()) {
        int e = 0;
        if (const auto record = ReadRecord(recordPath(), columns_, &e)) {
            if (auto error = finish(*record))
                return error;
            QString path;
            if (const int dropped = store().removeLeftovers(true, &path))
                return errorAt(path, dropped, true);
            return std::nullopt;
        }
        if (e != 0)
            return errorAt(recordPath(), e);
    }
    return hasUnfinishedSave() ? undo() : std::nullopt;
}

bool BookFiles::hasUnfinishedSave() const
{
    if (hiddenFolderIsOurs() && sys::Exists(recordPath()))
        return true;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        if (sys::Exists(NewVersionPath(ColumnDestination(columnPath(k)))))
            return true;
    }
    return store().hasLeftovers();
}

std::optional<FileError> BookFiles::replace(const ColumnBytes &bytesOf) const
{
    Change change;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k)
        change.replace.push_back(k);
    change.bytesOf = bytesOf;
    return commit(change);
}

std::optional<FileError> BookFiles::eraseFirst() const
{
    Change change;
    change.kind = ChangeKind::Erase;
    change.remove = {0};
    return commit(change);
}

std::vector<KeptVersion> BookFiles::versions() const
{
    return store().list();
}

std::optional<FileError> BookFiles::restore(int number, int *restored) const
{
    if (auto error = recover())
        return error;
    const VersionStore store = this->store();
    const std::vector<KeptVersion> kept = store.list();
    auto chosen = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (number == 0 ? it->manifest.has_value() : it->number == number)
            chosen = it;
    }
    if (chosen == kept.end())
        return errorAt(number == 0 ? store.root() : store.path(number), ENOENT);
    // Every file is checked before anything is written: a version that
    // does not match its manifest is never brought back, not even in part.
    int failed = 0;
    if (const int e = store.verify(*chosen, &failed))
        return errorAt(store.keptPath(chosen->number, failed), e);
    Change change;
    change.kind = ChangeKind::Restore;
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        if (chosen->manifest->files[static_cast<size_t>(k)].present)
            change.replace.push_back(k);
        else
            change.remove.push_back(k);
    }
    const KeptVersion version = *chosen;
    change.bytesOf = [&](int k, const ByteSink &sink) {
        QByteArray bytes;
        const int e = store.readChecked(version, k, &bytes);
        return e != 0 ? e : sink(bytes);
    };
    if (auto error = commit(change))
        return error;
    if (restored)
        *restored = version.number;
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

}  // namespace orinote
