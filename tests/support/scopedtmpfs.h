#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace orinote::test {

// A small tmpfs of its own, where the test may mount one (as root); tests
// skip themselves when mounted() is false.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const QByteArray &options)
    {
        const QByteArray target = QFile::encodeName(dir_.path());
        mounted_ = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~ScopedTmpfs()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs &) = delete;
    ScopedTmpfs &operator=(const ScopedTmpfs &) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    // Makes the mount read-only, as read-only media would be.
    bool remountReadOnly()
    {
        const QByteArray target = QFile::encodeName(dir_.path());
        return ::mount("tmpfs", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace orinote::test
