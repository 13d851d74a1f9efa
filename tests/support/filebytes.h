#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <map>

namespace orinote::test {

inline QByteArray Bytes(std::initializer_list<unsigned char> bytes)
{
    QByteArray out;
    for (const unsigned char b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Every entry of a directory, hidden ones included, with its bytes ("<dir>"
// for a directory): two snapshots compare equal only if nothing changed.
inline std::map<QString, QByteArray> SnapshotDir(const QString &path)
{
    std::map<QString, QByteArray> files;
    const auto entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &info : entries)
        files[info.fileName()] = info.isDir() ? QByteArray("<dir>") : ReadBytes(info.filePath());
    return files;
}

// The same for a whole tree, each entry named by its path under path.
inline std::map<QString, QByteArray> SnapshotTree(const QString &path)
{
    std::map<QString, QByteArray> files;
    const QDir root(path);
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        files[root.relativeFilePath(info.filePath())] = info.isDir() ? QByteArray("<dir>") : ReadBytes(info.filePath());
    }
    return files;
}

}  // namespace orinote::test
