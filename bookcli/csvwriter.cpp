#include "csvwriter.h"

#include "bookrows.h"

#include <algorithm>

namespace orinote::bookcli {
namespace {

bool NeedsQuotes(QStringView value)
{
    if (value.isEmpty())
        return false;
    if (value.front() == u' ' || value.back() == u' ' || value.front() == u'\t' || value.back() == u'\t')
        return true;
    return std::any_of(value.begin(), value.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
}

}  // namespace

void AppendCsvField(QString &out, QStringView value)
{
    if (!NeedsQuotes(value)) {
        out.append(value);
        return;
    }
    out.append(u'"');
    for (const QChar c : value) {
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
}

namespace {

// A field, a slice at a time when it is long, so that a huge value never
// piles up whole in what is still to be written.
bool WriteCsvField(TextSink &sink, QStringView value)
{
    constexpr qsizetype kSlice = 1 << 16;
    QString &out = sink.text();
    if (value.size() <= kSlice) {
        AppendCsvField(out, value);
        return true;
    }
    const bool quoted = NeedsQuotes(value);
    if (quoted)
        out.append(u'"');
    for (qsizetype at = 0; at < value.size(); at += kSlice) {
        const QStringView slice = value.sliced(at, std::min(kSlice, value.size() - at));
        if (!quoted) {
            out.append(slice);
        } else {
            for (const QChar c : slice) {
                if (c == u'"')
                    out.append(u'"');
                out.append(c);
            }
        }
        if (!sink.flushIfLarge())
            return false;
    }
    if (quoted)
        out.append(u'"');
    return true;
}

}  // namespace

bool WriteCsv(const Book &book, TextSink &sink)
{
    QString &out = sink.text();
    for (int k = 0; k < book.columnCount(); ++k) {
        if (k > 0)
            out.append(u',');
        AppendCsvField(out, book.column(k).heading);
    }
    out.append(u"\r\n");
    const qsizetype rows = RowCount(book);
    QString shown;
    for (qsizetype row = 0; row < rows; ++row) {
        for (int k = 0; k < book.columnCount(); ++k) {
            if (k > 0)
                out.append(u',');
            if (!WriteCsvField(sink, ShownCell(book, row, k, shown)))
                return false;
        }
        out.append(u"\r\n");
        if (!sink.flushIfLarge())
            return false;
    }
    return sink.flush();
}

}  // namespace orinote::bookcli
