/*
 * Builds sample data that depends only on column and row index, writes it as a book's column files
 * through EncodeColumn, and converts bytes with iconv while stepping over input it cannot convert.
 */
#include "bookdata.h"

#include "columnfile.h"

#include <QFile>

#include <cerrno>
#include <iconv.h>

namespace orinote::bench {

QStringList SampleColumn(int column, int rows)
{
    static const QString japanese[] = {QStringLiteral("山田太郎"), QStringLiteral("東京都港区"),
                                       QStringLiteral("ｵﾘﾉｰﾄ"), QStringLiteral("取引先①")};
    QStringList values;
    values.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // Parity of r + column picks the kind: even gives an ASCII address cut to 20 characters,
        // odd one of four Japanese names; column 1, row 2 gives japanese[3] + " No.2".
        if ((r + column) % 2 == 0)
            values.append(QStringLiteral("user%1.c%2@example.jp").arg(r).arg(column).left(20));
        else
            values.append(japanese[(r + column) % 4] + QStringLiteral(" No.%1").arg(r));
    }
    return values;
}

qint64 WriteSampleBook(const QDir &dir, const ColumnTable &columns, int rows)
{
    qint64 utf16Bytes = 0;
    for (int k = 0; k < static_cast<int>(columns.size()); ++k) {
        const QStringList values = SampleColumn(k, rows);
        for (const QString &v : values)
            utf16Bytes += v.size() * 2;
        QFile file(dir.filePath(columns[static_cast<size_t>(k)].fileName));
        if (file.open(QIODevice::WriteOnly))
            file.write(EncodeColumn(values));
    }
    return utf16Bytes;
}

// Kept apart from the program's own (faster) table conversion.
QByteArray IconvPass(const char *to, const char *from, const QByteArray &bytes, qsizetype room)
{
    iconv_t cd = iconv_open(to, from);
    QByteArray out(room, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *put = out.data();
    size_t putLeft = static_cast<size_t>(out.size());
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &put, &putLeft) == static_cast<size_t>(-1)) {
        // Only bad or cut-off input is stepped over, one byte at a time; any other error, such as
        // out filling up, ends the pass with what was converted.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.truncate(put - out.data());
    return out;
}

}  // namespace orinote::bench
