#include "columnfile.h"

#include "columnmodel.h"
#include "cp932.h"

#include "bookfiles.h"
#include "filereason.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <vector>

namespace orinote {
namespace {

// A lambda rather than a function, so that the searches inline it.
constexpr auto IsLineBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };

void AppendOnOneLine(QString &out, QStringView value)
{
    if (std::none_of(value.utf16(), value.utf16() + value.size(), IsLineBreak)) {
        out.append(value);
        return;
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out.append(u' ');
        } else if (c == u'\n') {
            out.append(u' ');
        } else {
            out.append(c);
        }
    }
}

constexpr unsigned Bit(LineMark mark)
{
    return 1u << (static_cast<char32_t>(mark) - kLineMarkBase - 1);
}

constexpr LineMark kMarksInOrder[] = {LineMark::NoOpeningQuote, LineMark::NoClosingQuote, LineMark::EndsWithLf,
                                      LineMark::EndsWithCr, LineMark::EndsWithNothing};

// Takes the line marks off the end of a value. Any code point from the
// marks' range counts, so that what is left never ends in one.
unsigned TakeMarks(QStringView &value)
{
    unsigned marks = 0;
    while (value.size() >= 2 && value.back().isLowSurrogate() && value[value.size() - 2].isHighSurrogate()) {
        const char32_t c = QChar::surrogateToUcs4(value[value.size() - 2], value.back());
        if (c < kLineMarkBase)
            break;
        if (c > kLineMarkBase && c <= static_cast<char32_t>(LineMark::EndsWithNothing))
            marks |= 1u << (c - kLineMarkBase - 1);
        value.chop(2);
    }
    return marks;
}

template <typename Values>
QByteArray EncodeValues(const Values &values, qsizetype rowCount)
{
    const qsizetype available = values.size();
    qsizetype units = 0;
    for (qsizetype i = 0; i < rowCount && i < available; ++i)
        units += QStringView(values.at(i)).size();
    QString text;
    text.reserve(units + rowCount * 4);
    bool afterLoneCr = false;
    for (qsizetype i = 0; i < rowCount; ++i) {
        QStringView value = i < available ? QStringView(values.at(i)) : QStringView();
        const unsigned marks = TakeMarks(value);
        const bool open = !(marks & Bit(LineMark::NoOpeningQuote));
        const bool close = !(marks & Bit(LineMark::NoClosingQuote));
        if (open)
            text.append(u'"');
        AppendOnOneLine(text, value);
        if (close)
            text.append(u'"');
        // Marks that no read line carries must not lose a line: an empty line
        // always gets a line end, and an LF never joins the lone CR before it.
        const bool empty = !open && !close && value.isEmpty();
        QStringView lineEnd = u"\r\n";
        if (marks & Bit(LineMark::EndsWithNothing)) {
            if (i + 1 == rowCount && !empty)
                lineEnd = QStringView();
        } else if (marks & Bit(LineMark::EndsWithLf)) {
            if (!(empty && afterLoneCr))
                lineEnd = u"\n";
        } else if (marks & Bit(LineMark::EndsWithCr)) {
            lineEnd = u"\r";
        }
        text.append(lineEnd);
        afterLoneCr = lineEnd == u"\r";
    }
    return EncodeCp932(text);
}

// One line of a decoded file, its line end included, as the value it holds
// and the marks that tell how the line differs from a written one.
struct Line {
    QStringView value;
    unsigned marks = 0;

    explicit Line(QStringView line)
    {
        if (line.endsWith(u"\r\n")) {
            line.chop(2);
        } else if (line.endsWith(u'\n')) {
            marks |= Bit(LineMark::EndsWithLf);
            line.chop(1);
        } else if (line.endsWith(u'\r')) {
            marks |= Bit(LineMark::EndsWithCr);
            line.chop(1);
        } else {
            marks |= Bit(LineMark::EndsWithNothing);
        }
        if (!line.startsWith(u'"')) {
            marks |= Bit(LineMark::NoOpeningQuote) | Bit(LineMark::NoClosingQuote);
        } else if (line.size() >= 2 && line.back() == u'"') {
            line = line.sliced(1, line.size() - 2);
        } else {
            marks |= Bit(LineMark::NoClosingQuote);
            line = line.sliced(1);
        }
        value = line;
    }

    qsizetype units() const { return value.size() + 2 * std::popcount(marks); }
};

// The lines of a decoded column file, each with its line end, as views into
// text. A line ends at CR LF, a lone LF or a lone CR. 0x0D, 0x0A and 0x22
// never occur inside a two-byte character, and the decoder reads them as
// themselves wherever they stand, so the lines can be split after decoding.
std::vector<QStringView> LinesOf(QStringView text)
{
    std::vector<QStringView> lines;
    const char16_t *const end = text.utf16() + text.size();
    const char16_t *start = text.utf16();
    while (start < end) {
        const char16_t *stop = std::find_if(start, end, IsLineBreak);
        if (stop < end)
            stop += *stop == u'\r' && stop + 1 < end && stop[1] == u'\n' ? 2 : 1;
        lines.emplace_back(start, stop);
        start = stop;
    }
    return lines;
}

// Hands each line's value to onValue; a marked value lives in one scratch
// text that the next value reuses.
template <typename OnValue>
void ForEachValue(const std::vector<QStringView> &lines, OnValue &&onValue)
{
    QString marked;
    for (const QStringView text : lines) {
        const Line line(text);
        if (line.marks == 0) {
            onValue(line.value);
            continue;
        }
        marked.truncate(0);
        marked.append(line.value);
        for (const LineMark mark : kMarksInOrder) {
            if (line.marks & Bit(mark)) {
                const char32_t c = static_cast<char32_t>(mark);
                marked.append(QChar::highSurrogate(c));
                marked.append(QChar::lowSurrogate(c));
            }
        }
        onValue(QStringView(marked));
    }
}

}  // namespace

QByteArray EncodeColumn(const QStringList &values, qsizetype rowCount)
{
    return EncodeValues(values, rowCount);
}

QByteArray EncodeColumn(const ColumnModel &values, qsizetype rowCount)
{
    return EncodeValues(values, rowCount);
}

QByteArray EncodeColumn(const ColumnModel::Builder &values, qsizetype rowCount)
{
    return EncodeValues(values, rowCount);
}

QStringList DecodeColumn(QByteArrayView bytes)
{
    const QString text = DecodeCp932(bytes);
    const std::vector<QStringView> lines = LinesOf(text);
    QStringList values;
    values.reserve(static_cast<qsizetype>(lines.size()));
    ForEachValue(lines, [&values](QStringView value) { values.append(value.toString()); });
    return values;
}

std::optional<FileError> WriteColumnFile(const QString &path, const QStringList &values)
{
    const QString destination = ColumnDestination(path);
    const QString staged = NewVersionPath(destination);
    sys::FileStatus status;
    int e = sys::Status(destination, status);
    if (e == 0 && status.exists && !status.regular)
        e = sys::kNotRegularFile;
    if (e == 0)
        e = sys::WriteFileSynced(staged, status.exists ? static_cast<int>(status.mode) : sys::kDefaultMode,
                                 EncodeColumn(values));
    if (e == 0)
        e = sys::Rename(staged, destination);
    if (e == 0)
        e = sys::SyncFolder(QFileInfo(destination).absolutePath());
    if (e != 0) {
        sys::Remove(staged);
        return FileError{path, FileReason(e), e};
    }
    return std::nullopt;
}

ReadStatus ReadColumnFile(const QString &path, const std::function<void(ColumnSize)> &onOpen,
                          const std::function<void(QStringView)> &onValue)
{
    sys::File file;
    if (sys::OpenRegular(path, file) != 0)
        return ReadStatus::NotOpened;
    QByteArray bytes;
    const bool failed = sys::ReadAll(file, bytes) != 0;
    file = sys::File();
    const QString text = DecodeCp932(bytes);
    bytes = QByteArray();
    const std::vector<QStringView> lines = LinesOf(text);
    qsizetype units = 0;
    for (const QStringView line : lines)
        units += Line(line).units();
    onOpen(ColumnSize{static_cast<qsizetype>(lines.size()), units});
    ForEachValue(lines, onValue);
    return failed ? ReadStatus::Failed : ReadStatus::Complete;
}

}  // namespace orinote
