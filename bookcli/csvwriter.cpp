/*
 * Turns a book into CSV text on a TextSink: a heading record, then one record per row of the
 * values ShownCell gives, each record ended by CR LF. A field is quoted only when NeedsQuotes asks
 * for it. A value longer than one slice goes out through appendInSlices, with its quotes doubled
 * slice by slice. The sink may flush after every record, so the text held in memory stays bounded
 * however many rows there are.
 */
#include "csvwriter.h"

#include "bookrows.h"

#include <algorithm>

namespace orinote::bookcli {
namespace {

bool NeedsQuotes(QStringView value)
{
    // An empty value stays bare, so it comes out as nothing between two commas.
    if (value.isEmpty())
        return false;
    // A tab at either end is quoted for the same reason as a space.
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

// A field; a long one goes out a slice at a time.
bool WriteCsvField(TextSink &sink, QStringView value)
{
    // A value that fits in one slice is written the same way as a heading.
    if (value.size() <= TextSink::kSliceUnits) {
        AppendCsvField(sink.text(), value);
        return true;
    }
    if (!NeedsQuotes(value))
        return sink.appendInSlices(value, [](QString &out, QStringView slice) { out.append(slice); });
    sink.text().append(u'"');
    // Quotes are doubled one QChar at a time, so a quote and its double always land in the same
    // slice.
    const bool written = sink.appendInSlices(value, [](QString &out, QStringView slice) {
        for (const QChar c : slice) {
            if (c == u'"')
                out.append(u'"');
            out.append(c);
        }
    });
    // The closing quote is added even when a slice failed; the return value still reports that
    // failure.
    sink.text().append(u'"');
    return written;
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
        // The check runs once per record, so a single record may grow past the sink's limit before
        // it is written.
        if (!sink.flushIfLarge())
            return false;
    }
    return sink.flush();
}

}  // namespace orinote::bookcli
