#pragma once

#include "bookcolumn.h"
#include "manifest.h"
#include "savesteps.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orinote {

// One kept version as found on disk; a version whose manifest cannot be
// read is listed without one and can never be restored.
struct KeptVersion {
    int number = 0;
    std::optional<Manifest> manifest;
};

// The earlier versions of one book: ".orinote/versions/FIRST/NNNNNN/", each a
// folder of the book's column files as they were (hard links, so a version
// costs only the files that changed after it) and a manifest. A version is
// made under "NNNNNN.new" before the change commits and published by
// renaming; one the history no longer keeps is renamed to "NNNNNN.gone"
// before it is removed, so a half-removed version is never taken for one.
class VersionStore {
public:
    VersionStore(const ColumnTable &columns, const QDir &bookFolder, const StepRunner &steps);

    QString root() const;
    // 0 when the hidden folder, its "versions" and this book's folder there
    // are each a real folder or nothing: only then is anything inside touched.
    int reachable(QString *failedPath = nullptr) const;
    QString path(int number) const;
    QString stagedPath(int number) const;

    // Whole versions and damaged ones, oldest first.
    std::vector<KeptVersion> list() const;
    int nextNumber() const;
    bool hasLeftovers() const;

    // Makes version number from the current column files (current[k] is
    // where column k's bytes are, summaries[k] what they hold) and syncs it.
    int stage(int number, const Manifest &manifest, const std::vector<QString> &current,
              QString *failedPath) const;
    // Idempotent: a version already published stays as it is.
    int publish(int number) const;
    // Removes the versions that were being made, and those being dropped.
    int removeLeftovers(bool keepStaged, QString *failedPath) const;
    // Drops what the history no longer keeps, oldest first.
    int prune(const QDateTime &now) const;

    // The bytes of column k in a version, checked against its manifest: 0,
    // or EBADMSG when the file is not what the manifest says. Without bytes
    // the file is only checked, in little memory.
    int readChecked(const KeptVersion &version, int column, QByteArray *bytes) const;
    // Whether every file of a version is what its manifest says: 0, or the
    // error of the first column that is not (failedColumn gets it).
    int verify(const KeptVersion &version, int *failedColumn = nullptr) const;
    // The path of column's file in a version.
    QString keptPath(int number, int column) const;

private:
    int removeFolder(const QString &folder, SaveStep step) const;
    int keepFile(const QString &current, const QString &kept) const;

    const ColumnTable &columns_;
    QDir bookFolder_;
    const StepRunner &steps_;
};

// Parses "12" or "000012"; 0 when text is not a version number.
int VersionNumberOf(const QString &text);
QString VersionName(int number);

}  // namespace orinote
