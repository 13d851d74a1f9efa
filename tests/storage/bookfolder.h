#pragma once

#include "book.h"
#include "bookfiles.h"
#include "booktables.h"
#include "filebytes.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace orinote::test {

// Thrown from a step hook: the change stops there as if the process died.
struct Crash {};

inline QStringList Values(const QString &generation, int column, int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("%1-%2-%3").arg(generation).arg(column).arg(i);
    return values;
}

// A book folder holding a two-row "old" book, and a three-row "new" one ready
// to be saved over it.
class BookFolder {
public:
    explicit BookFolder(const ColumnTable &columns = MainBookColumns(), QString path = QString())
        : columns_(columns), path_(path.isEmpty() ? dir_.path() : path)
    {
        for (int k = 0; k < count(); ++k)
            WriteBytes(file(k), oldBytes(k));
    }

    int count() const { return static_cast<int>(columns_.size()); }
    const ColumnTable &columns() const { return columns_; }
    QString path() const { return path_; }
    QDir dir() const { return QDir(path_); }
    QString file(int k) const { return path_ + QLatin1Char('/') + columns_[static_cast<size_t>(k)].fileName; }
    QByteArray oldBytes(int k) const { return EncodeColumn(Values(QStringLiteral("old"), k, 2)); }
    QByteArray newBytes(int k) const { return EncodeColumn(Values(QStringLiteral("new"), k, 3)); }

    std::unique_ptr<Book> newBook(StepHook hook = {}) const
    {
        auto book = std::make_unique<Book>(columns_, dir());
        for (int i = 0; i < 3; ++i) {
            QStringList row;
            for (int k = 0; k < count(); ++k)
                row << Values(QStringLiteral("new"), k, 3)[i];
            book->appendRow(row);
        }
        book->setStepHook(std::move(hook));
        return book;
    }

    BookFiles files(StepHook hook = {}) const { return BookFiles(columns_, dir(), std::move(hook)); }

    // "old", "new", "erased" (the old book less its first file) or "mixed":
    // what the column files hold as a whole.
    std::string state() const
    {
        int olds = 0, news = 0;
        for (int k = 0; k < count(); ++k) {
            const QByteArray bytes = ReadBytes(file(k));
            olds += bytes == oldBytes(k);
            news += bytes == newBytes(k);
        }
        if (olds == count())
            return "old";
        if (news == count())
            return "new";
        if (olds == count() - 1 && ReadBytes(file(0)) == "<missing>")
            return "erased";
        return "mixed";
    }

    // Whether every kept version still matches its manifest.
    bool historyIsWhole() const
    {
        const BookFiles stored = files();
        for (const KeptVersion &version : stored.versions()) {
            if (stored.store().verify(version) != 0)
                return false;
        }
        return true;
    }

    // Everything in the folder that is neither a column file nor where the
    // program keeps its lock and versions.
    QStringList strays() const
    {
        static const QRegularExpression ours(QStringLiteral(
            R"(^(\.orinote|\.orinote/lock|\.orinote/versions|\.orinote/versions/(net|secondstage)\.data)"
            R"((/\d{6}(/(manifest|(net|secondstage)\d*\.data))?)?)$)"));
        QStringList allowed;
        for (const BookColumn &c : MainBookColumns())
            allowed << c.fileName;
        for (const BookColumn &c : SecondStageColumns())
            allowed << c.fileName;
        QStringList found;
        QDirIterator it(path_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(path_).relativeFilePath(it.next());
            if (!allowed.contains(name) && !ours.match(name).hasMatch())
                found << name;
        }
        return found;
    }

private:
    QTemporaryDir dir_;
    const ColumnTable &columns_;
    QString path_;
};

}  // namespace orinote::test
