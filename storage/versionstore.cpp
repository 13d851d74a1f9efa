/*
 * Keeps earlier versions of a book's column files in a versions folder inside the hidden folder,
 * with one numbered folder per version. Each version folder holds a hard link or copy of each
 * present file, plus a manifest. stage builds a version under a ".new" name and publish renames it
 * into place. prune renames each version it drops to ".gone" before emptying it, and
 * removeLeftovers clears folders with either suffix after an interrupted run. Every change goes
 * through steps_ with a SaveStep and the path it concerns, followed by a folder sync. Readers
 * first check each level with reachable, then compare kept files with the manifest's summaries.
 */
#include "versionstore.h"

#include "hiddenfolder.h"
#include "sysfile.h"
#include "versionpolicy.h"

#include <algorithm>
#include <cerrno>

namespace orinote {
namespace {

const QString kStagedSuffix = QStringLiteral(".new");
const QString kDroppedSuffix = QStringLiteral(".gone");
const QString kManifestName = QStringLiteral("manifest");
// A larger manifest is not read, so that version's manifest stays nullopt.
constexpr qsizetype kMaxManifestBytes = 4096;

bool IsFolder(const QString &path)
{
    sys::EntryType kind = sys::EntryType::Missing;
    return sys::TypeOf(path, kind) == 0 && kind == sys::EntryType::Folder;
}

}  // namespace

int VersionNumberOf(const QString &text)
{
    // Nine digits at most keeps toInt within int range (999999999). Signs, spaces and dots give 0,
    // as does an all-zero name, and callers treat that as no version.
    if (text.isEmpty() || text.size() > 9)
        return 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    return text.toInt();
}

QString VersionName(int number)
{
    // Padded with zeros to six digits, so 42 gives "000042". Larger numbers keep all their digits.
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

VersionStore::VersionStore(const ColumnTable &columns, const QDir &bookFolder, const StepRunner &steps)
    : columns_(columns), bookFolder_(bookFolder), steps_(steps)
{
}

int VersionStore::reachable(QString *failedPath) const
{
    // Each level is checked, since a symlink higher up would lead out of the book folder.
    for (const QString &level : {HiddenPath(bookFolder_), HiddenPath(bookFolder_, QStringLiteral("versions")), root()}) {
        if (const int e = CheckOwnFolder(level)) {
            if (failedPath)
                *failedPath = level;
            return e;
        }
    }
    return 0;
}

QString VersionStore::root() const
{
    // Needs at least one column. The versions folder is named after the first column's file name.
    return HiddenPath(bookFolder_, QStringLiteral("versions/") + columns_.front().fileName);
}

QString VersionStore::path(int number) const
{
    return root() + QLatin1Char('/') + VersionName(number);
}

QString VersionStore::stagedPath(int number) const
{
    return path(number) + kStagedSuffix;
}

std::vector<KeptVersion> VersionStore::list() const
{
    std::vector<KeptVersion> found;
    QStringList names;
    // Any failure here gives an empty list rather than an error.
    if (reachable() != 0 || !IsFolder(root()) || sys::ListFolder(root(), names) != 0)
        return found;
    for (const QString &name : names) {
        const int number = VersionNumberOf(name);
        // Names with a suffix, such as "000042.new", give 0 because of the dot and are skipped, so
        // only published versions are listed.
        if (number <= 0 || !IsFolder(path(number)))
            continue;
        KeptVersion version{number, std::nullopt};
        sys::File file;
        QByteArray bytes;
        // A missing, oversized or unreadable manifest leaves manifest as nullopt, but the version
        // is still listed.
        if (sys::OpenOwnRegular(path(number) + QLatin1Char('/') + kManifestName, file) == 0 &&
            sys::ReadAtMost(file, kMaxManifestBytes, bytes) == 0)
            version.manifest = ParseManifest(bytes, columns_);
        found.push_back(std::move(version));
    }
    std::sort(found.begin(), found.end(), [](const KeptVersion &a, const KeptVersion &b) { return a.number < b.number; });
    return found;
}

int VersionStore::nextNumber() const
{
    // Every name that starts with a number counts, so a new version never
    // meets a leftover of the same number.
    int highest = 0;
    QStringList names;
    if (reachable() == 0)
        sys::ListFolder(root(), names);
    for (const QString &name : names)
        highest = std::max(highest, VersionNumberOf(name.section(QLatin1Char('.'), 0, 0)));
    return highest + 1;
}

bool VersionStore::hasLeftovers() const
{
    QStringList names;
    if (reachable() != 0 || !IsFolder(root()) || sys::ListFolder(root(), names) != 0)
        return false;
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.endsWith(kStagedSuffix) || name.endsWith(kDroppedSuffix);
    });
}

int VersionStore::keepFile(const QString &current, const QString &kept) const
{
    const int linked = sys::Link(current, kept);
    // CannotLink(0) is false, so a successful link returns 0 here. Any error other than "cannot
    // link" is returned as it is.
    if (!sys::CannotLink(linked))
        return linked;
    // A file system without hard links (FAT on a USB stick) gets a copy.
    sys::File from;
    sys::FileStatus status;
    int e = sys::OpenRegular(current, from);
    if (e == 0)
        e = sys::Status(current, status);
    // The copy gets current's permission bits, read through Status, which follows symlinks.
    return e != 0 ? e : sys::CopyFileSynced(from, kept, static_cast<int>(status.mode));
}

int VersionStore::stage(int number, const Manifest &manifest, const std::vector<QString> &current,
                        QString *failedPath) const
{
    const QString staged = stagedPath(number);
    *failedPath = staged;
    if (const int e = steps_.run(SaveStep::MakeVersion, staged, [&] { return sys::MakeFolder(staged); }))
        return e;
    // MakeFolder accepts a symlink to a folder, but TypeOf does not follow symlinks, so anything
    // other than a real folder here is refused with kNotOurs.
    if (!IsFolder(staged))
        return sys::kNotOurs;
    for (size_t k = 0; k < columns_.size(); ++k) {
        // manifest.files, current and columns_ share one index. Columns marked absent get no file
        // in the version.
        if (!manifest.files[k].present)
            continue;
        const QString kept = staged + QLatin1Char('/') + columns_[k].fileName;
        *failedPath = kept;
        if (const int e = steps_.run(SaveStep::KeepInVersion, kept, [&] { return keepFile(current[k], kept); }))
            return e;
    }
    const QString manifestPath = staged + QLatin1Char('/') + kManifestName;
    *failedPath = manifestPath;
    if (const int e = steps_.writeSynced(manifestPath, sys::kDefaultMode, FormatManifest(manifest, columns_),
                                         SaveStep::CreateManifest))
        return e;
    *failedPath = staged;
    // The staged folder is synced first, so its entries are durable. Then root is synced, so the
    // staged folder itself is durable.
    if (const int e = steps_.syncFolder(SaveStep::SyncVersion, staged))
        return e;
    *failedPath = root();
    return steps_.syncFolder(SaveStep::SyncVersions, root());
}

int VersionStore::publish(int number) const
{
    const QString staged = stagedPath(number);
    // When nothing is staged the result is 0, so calling publish again after it has succeeded does
    // nothing.
    if (!IsFolder(staged))
        return 0;
    const QString published = path(number);
    if (const int e = steps_.run(SaveStep::PublishVersion, published, [&] { return sys::Rename(staged, published); }))
        return e;
    // The sync makes the rename durable.
    return steps_.syncFolder(SaveStep::SyncVersionsAgain, root());
}

// Only real folders of our own names are emptied, and only of what is
// directly in them: nothing is followed.
int VersionStore::removeFolder(const QString &folder, SaveStep step) const
{
    return steps_.run(step, folder, [&] {
        QStringList names;
        // A folder that is already gone counts as removed.
        if (const int e = sys::ListFolder(folder, names))
            return e == ENOENT ? 0 : e;
        for (const QString &name : names) {
            // Remove unlinks, so a subfolder inside stops the removal with that error.
            if (const int e = sys::Remove(folder + QLatin1Char('/') + name))
                return e;
        }
        return sys::RemoveFolder(folder);
    });
}

int VersionStore::removeLeftovers(bool keepStaged, QString *failedPath) const
{
    QStringList names;
    if (reachable() != 0 || !IsFolder(root()) || sys::ListFolder(root(), names) != 0)
        return 0;
    bool removed = false;
    for (const QString &name : names) {
        const bool staged = name.endsWith(kStagedSuffix);
        // ".gone" folders are always removed. ".new" folders are removed only when keepStaged is
        // false.
        if (!(name.endsWith(kDroppedSuffix) || (staged && !keepStaged)))
            continue;
        const QString folder = root() + QLatin1Char('/') + name;
        // Only names with a number before the dot that are real folders are touched.
        if (VersionNumberOf(name.section(QLatin1Char('.'), 0, 0)) <= 0 || !IsFolder(folder))
            continue;
        *failedPath = folder;
        if (const int e = removeFolder(folder, staged ? SaveStep::DiscardVersion : SaveStep::DropVersion))
            return e;
        removed = true;
    }
    *failedPath = root();
    // root is synced only when something was removed.
    return removed ? steps_.syncFolder(SaveStep::SyncVersions, root()) : 0;
}

int VersionStore::prune(const QDateTime &now) const
{
    std::vector<VersionStamp> stamps;
    for (const KeptVersion &v : list()) {
        // A damaged version is only kept while it is among the last ones.
        stamps.push_back({v.number, v.manifest ? v.manifest->saved : QDateTime()});
    }
    for (const int number : VersionsToDrop(stamps, now)) {
        // The version is renamed before it is emptied, so an interruption leaves a ".gone" folder.
        // list no longer shows it, and removeLeftovers finishes the removal.
        const QString dropped = path(number) + kDroppedSuffix;
        if (const int e = steps_.run(SaveStep::DropVersion, dropped, [&] { return sys::Rename(path(number), dropped); }))
            return e;
        if (const int e = steps_.syncFolder(SaveStep::SyncVersions, root()))
            return e;
        if (const int e = removeFolder(dropped, SaveStep::DropVersion))
            return e;
    }
    return 0;
}

QString VersionStore::keptPath(int number, int column) const
{
    // at() throws std::out_of_range for a column outside columns_.
    return path(number) + QLatin1Char('/') + columns_.at(static_cast<size_t>(column)).fileName;
}

int VersionStore::verify(const KeptVersion &version, int *failedColumn) const
{
    // Stops at the first failing column and reports its index.
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        if (const int e = readChecked(version, k, nullptr)) {
            if (failedColumn)
                *failedColumn = k;
            return e;
        }
    }
    return 0;
}

int VersionStore::readChecked(const KeptVersion &version, int column, QByteArray *bytes) const
{
    // A version without a readable manifest cannot be checked, so it counts as damaged.
    if (!version.manifest)
        return EBADMSG;
    const FileSummary &expected = version.manifest->files.at(static_cast<size_t>(column));
    const QString kept = keptPath(version.number, column);
    sys::File file;
    int e = sys::OpenOwnRegular(kept, file);
    // A column marked absent must have no file. Only ENOENT passes, and a file that opened, or any
    // other error, gives EBADMSG.
    if (!expected.present)
        return e == ENOENT ? 0 : EBADMSG;
    // Only checked, a kept file is read a piece at a time, whatever its size.
    FileSummary found;
    if (e == 0)
        e = bytes ? sys::ReadAtMost(file, expected.bytes, *bytes) : SummarizeFile(file, found);
    // Errors that mean the wrong content or kind of entry become EBADMSG. Other errors, such as
    // EACCES or EIO, are passed on unchanged.
    if (e == ENOENT || e == EFBIG || e == ELOOP || e == sys::kNotRegularFile)
        return EBADMSG;
    if (e != 0)
        return e;
    return (bytes ? Summarize(*bytes) : found) == expected ? 0 : EBADMSG;
}

}  // namespace orinote
