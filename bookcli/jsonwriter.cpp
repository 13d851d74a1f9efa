/*
 * Writes a book as a JSON array with one object per row, keyed by column heading, streaming
 * through a TextSink. AppendJsonString escapes a single value. WriteJsonString sends long values
 * slice by slice. WriteJson lays out the array, flushes the sink as it grows and returns false as
 * soon as the sink fails.
 */
#include "jsonwriter.h"

#include "bookrows.h"

#include <QStringList>

#include <algorithm>

namespace orinote::bookcli {
namespace {

bool NeedsEscape(QChar c)
{
    return c.unicode() < 0x20 || c == u'"' || c == u'\\';
}

}  // namespace

void AppendJsonString(QString &out, QStringView value)
{
    out.append(u'"');
    // Fast path: when no character needs escaping, the value goes out unchanged between its
    // quotes.
    if (std::none_of(value.begin(), value.end(), NeedsEscape)) {
        out.append(value);
        out.append(u'"');
        return;
    }
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"': out.append(u"\\\""); break;
        case u'\\': out.append(u"\\\\"); break;
        case u'\b': out.append(u"\\b"); break;
        case u'\f': out.append(u"\\f"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\t': out.append(u"\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
}

namespace {

// A string; a long one goes out a slice at a time.
bool WriteJsonString(TextSink &sink, QStringView value)
{
    if (value.size() <= TextSink::kSliceUnits) {
        AppendJsonString(sink.text(), value);
        return true;
    }
    sink.text().append(u'"');
    const bool written = sink.appendInSlices(value, [](QString &out, QStringView slice) {
        QString quoted;
        AppendJsonString(quoted, slice);
        // Each slice is quoted on its own and then its two quotes are cut off, so the escaped
        // slices join into the single string opened and closed around them. Escaping works one
        // UTF-16 unit at a time, so no escape is split between slices.
        out.append(QStringView(quoted).sliced(1, quoted.size() - 2));
    });
    sink.text().append(u'"');
    return written;
}

}  // namespace

bool WriteJson(const Book &book, TextSink &sink)
{
    // Each key with its indent and colon, made once.
    QStringList keys;
    for (int k = 0; k < book.columnCount(); ++k) {
        // Keys sit at eight spaces and object braces at four, giving lines such as     { then
        // "名前": "…", then     }.
        QString key = QStringLiteral("        ");
        AppendJsonString(key, book.column(k).heading);
        key.append(u": ");
        keys.append(key);
    }
    QString &out = sink.text();
    out.append(u"[\n");
    const qsizetype rows = RowCount(book);
    QString shown;
    for (qsizetype row = 0; row < rows; ++row) {
        // The comma goes before every row after the first, so the last object is never followed by
        // one.
        out.append(row == 0 ? u"    {\n" : u",\n    {\n");
        for (int k = 0; k < book.columnCount(); ++k) {
            out.append(keys[k]);
            if (!WriteJsonString(sink, ShownCell(book, row, k, shown)))
                return false;
            out.append(k + 1 < book.columnCount() ? u",\n" : u"\n");
        }
        out.append(u"    }");
        if (!sink.flushIfLarge())
            return false;
    }
    // An empty book gives [ followed by ] on the next line.
    out.append(rows > 0 ? u"\n]\n" : u"]\n");
    return sink.flush();
}

}  // namespace orinote::bookcli
