#include "outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace orinote::bookcli {
namespace {

constexpr qsizetype kPieceSize = 1 << 20;

// A name nobody else uses: two exports to one file may run at once.
QString StagedPath(const QString &destination)
{
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".%1.orinote-book-new").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

}  // namespace

QString OutputDestination(const QString &path)
{
    QString destination = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        // The folder as the system sees it, so that a symlinked folder hides nothing.
        const QFileInfo info(destination);
        QString folder;
        if (sys::CanonicalFolder(info.absolutePath(), folder) == 0)
            destination = QDir(folder).filePath(info.fileName());
        QString target;
        if (sys::ReadSymlink(destination, target) != 0)
            break;
        // Not cleaned: ".." after a symlinked folder is the system's to resolve.
        destination = QDir(QFileInfo(destination).absolutePath()).absoluteFilePath(target);
    }
    return destination;
}

OutputFile::~OutputFile()
{
    if (!staged_.isEmpty())
        sys::Remove(staged_);
}

int OutputFile::open(const QString &path)
{
    // The system says what path is: a link in /proc (/dev/stdout) leads to a
    // pipe or a terminal that has no name of its own to follow.
    sys::NodeStatus status;
    if (const int error = sys::StatusOfNode(path, status))
        return error;
    sys::File file;
    switch (status.kind) {
    case sys::NodeKind::Folder:
        return EISDIR;
    case sys::NodeKind::Other:
        return sys::kNotRegularFile;
    case sys::NodeKind::Stream:
        if (const int error = sys::OpenStream(path, file))
            return error;
        break;
    case sys::NodeKind::Missing:
    case sys::NodeKind::Regular: {
        const bool replacing = status.kind == sys::NodeKind::Regular;
        // The file is replaced under the name the symlinks lead to, so that
        // name must still be that very file.
        destination_ = OutputDestination(path);
        sys::NodeStatus there;
        if (const int error = sys::StatusOfNode(destination_, there))
            return error;
        if (there.kind != status.kind || there.device != status.device || there.inode != status.inode)
            return ESTALE;
        const QString staged = StagedPath(destination_);
        int error = sys::CreateNewFile(staged, replacing ? static_cast<int>(status.mode) : sys::kDefaultMode, file);
        if (error != 0)
            return error;
        staged_ = staged;
        if (replacing && (error = sys::KeepOwner(file, status.owner, status.group, status.mode)) != 0)
            return error;
        break;
    }
    }
    device_ = std::make_unique<FileDevice>(std::move(file), kPieceSize);
    return 0;
}

int OutputFile::commit()
{
    if (staged_.isEmpty())
        return device_->finish();
    int error = device_->drain();
    if (error == 0)
        error = sys::SyncData(device_->file());
    if (const int closed = device_->finish(); error == 0)
        error = closed;
    if (error == 0)
        error = sys::Rename(staged_, destination_);
    if (error != 0)
        return error;
    staged_.clear();
    return sys::SyncFolder(QFileInfo(destination_).absolutePath());
}

}  // namespace orinote::bookcli
