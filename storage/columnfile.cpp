#include "columnfile.h"

#include "columnmodel.h"
#include "cp932.h"

#include "bookfiles.h"
#include "filereason.h"
#include "sysfile.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace orinote {
namespace {

// A lambda rather than a function, so that the searches inline it.
constexpr auto IsLineBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };

// Encodes value, each line break in it (CR LF, a lone CR or a lone LF) as
// one space, a stretch between them at a time, so that even a huge value is
// never copied whole on its way to bytes.
void AppendOnOneLine(QByteArray &out, QStringView value)
{
    const char16_t *at = value.utf16();
    const char16_t *const end = at + value.size();
    for (;;) {
        const char16_t *lineBreak = std::find_if(at, end, IsLineBreak);
        AppendCp932(out, QStringView(at, lineBreak));
        if (lineBreak == end)
            return;
        AppendCp932(out, u" ");
        at = lineBreak + (*lineBreak == u'\r' && lineBreak + 1 < end && lineBreak[1] == u'\n' ? 2 : 1);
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

// Each value is encoded where it stands, so that a column's text is never
// held a second time in UTF-16 on the way to its bytes, and the bytes go to
// the sink a megabyte at a time, so that they are never held whole either.
template <typename Values>
int EncodeValues(const Values &values, qsizetype rowCount, const ByteSink &sink)
{
    constexpr qsizetype kPieceBytes = 1 << 20;
    // A long value is encoded a slice at a time; two bytes a unit at most.
    constexpr qsizetype kSliceUnits = kPieceBytes / 4;
    const qsizetype available = values.size();
    QByteArray bytes;
    bytes.reserve(kPieceBytes + kSliceUnits * 2 + 64);
    const auto hand = [&](qsizetype atLeast) {
        if (bytes.isEmpty() || bytes.size() < atLeast)
            return 0;
        const int e = sink(bytes);
        bytes.resize(0);  // keeps its room
        return e;
    };
    bool afterLoneCr = false;
    for (qsizetype i = 0; i < rowCount; ++i) {
        QStringView value = i < available ? QStringView(values.at(i)) : QStringView();
        const unsigned marks = TakeMarks(value);
        const bool open = !(marks & Bit(LineMark::NoOpeningQuote));
        const bool close = !(marks & Bit(LineMark::NoClosingQuote));
        const bool empty = !open && !close && value.isEmpty();
        if (open)
            AppendCp932(bytes, u"\"");
        while (value.size() > kSliceUnits) {
            // Neither a character nor a CR LF is cut in two.
            qsizetype cut = kSliceUnits;
            if (value[cut - 1].isHighSurrogate() || value[cut - 1] == u'\r')
                --cut;
            AppendOnOneLine(bytes, value.first(cut));
            value = value.sliced(cut);
            if (const int e = hand(kPieceBytes))
                return e;
        }
        AppendOnOneLine(bytes, value);
        if (close)
            AppendCp932(bytes, u"\"");
        // Marks that no read line carries must not lose a line: an empty line
        // always gets a line end, and an LF never joins the lone CR before it.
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
        AppendCp932(bytes, lineEnd);
        afterLoneCr = lineEnd == u"\r";
        if (const int e = hand(kPieceBytes))
            return e;
    }
    return hand(0);
}

template <typename Values>
QByteArray EncodeWhole(const Values &values, qsizetype rowCount)
{
    QByteArray whole;
    EncodeValues(values, rowCount, [&whole](QByteArrayView piece) {
        whole.append(piece);
        return 0;
    });
    return whole;
}

// Splits a column file's bytes into lines and hands each line's value to a
// sink, decoded a piece at a time. A line ends at CR LF, a lone LF or a lone
// CR. 0x0D, 0x0A and 0x22 never occur inside a two-byte character, and the
// decoder reads them as themselves wherever they stand, so lines and quotes
// are found in the bytes before decoding.
class LineSplitter {
public:
    explicit LineSplitter(ColumnSink &sink) : sink_(sink) {}

    // Takes the next bytes of the file, last when no more follow. Returns how
    // many bytes at the end it could not use yet (at most three); they must
    // come again at the start of the next call.
    qsizetype feed(const char *data, qsizetype size, bool last)
    {
        const char *p = data;
        const char *const end = data + size;
        while (p < end) {
            if (!inLine_) {
                inLine_ = true;
                opened_ = *p == '"';
                if (opened_)
                    ++p;
                continue;
            }
            const char *q = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
            if (q == end && last) {
                finishLine(p, q, Bit(LineMark::EndsWithNothing));
                return 0;
            }
            // A line not yet ended, or a CR whose LF may be in the next bytes:
            // decode what cannot change, and leave the rest.
            if (q == end || (*q == '\r' && q + 1 == end && !last))
                return end - decodeOpenPart(p, q);
            unsigned lineEnd = 0;
            const char *next = q + 1;
            if (*q == '\n')
                lineEnd = Bit(LineMark::EndsWithLf);
            else if (next < end && *next == '\n')
                ++next;
            else
                lineEnd = Bit(LineMark::EndsWithCr);
            finishLine(p, q, lineEnd);
            p = next;
        }
        if (last && inLine_)
            finishLine(end, end, Bit(LineMark::EndsWithNothing));
        return 0;
    }

private:
    // Room for the decoded form of the largest piece handed to decode().
    static constexpr qsizetype kMostBytes = 1 << 16;

    // Decodes content and hands it to the sink; returns where it stopped.
    const char *decode(const char *begin, const char *end, bool final)
    {
        if (units_.isEmpty())
            units_.resize(2 * kMostBytes);
        while (begin < end) {
            const qsizetype size = std::min<qsizetype>(end - begin, kMostBytes);
            const bool lastPiece = begin + size == end;
            qsizetype taken = 0;
            char16_t *out = reinterpret_cast<char16_t *>(units_.data());
            const qsizetype written = DecodeCp932Piece(QByteArrayView(begin, size), final && lastPiece, out, &taken);
            if (written > 0)
                sink_.piece(QStringView(out, written));
            begin += taken;
            if (lastPiece)
                break;
        }
        return begin;
    }

    // The bytes of a line whose end is still to come: all but a last quote,
    // which may close the value, and a last byte that may start a character.
    const char *decodeOpenPart(const char *begin, const char *end)
    {
        const char *stop = end > begin && end[-1] == '"' ? end - 1 : end;
        return decode(begin, stop, false);
    }

    void finishLine(const char *begin, const char *end, unsigned marks)
    {
        const bool closed = opened_ && end > begin && end[-1] == '"';
        decode(begin, closed ? end - 1 : end, true);
        if (!opened_)
            marks |= Bit(LineMark::NoOpeningQuote) | Bit(LineMark::NoClosingQuote);
        else if (!closed)
            marks |= Bit(LineMark::NoClosingQuote);
        char16_t units[2 * std::size(kMarksInOrder)];
        qsizetype count = 0;
        for (const LineMark mark : kMarksInOrder) {
            if (marks & Bit(mark)) {
                units[count++] = QChar::highSurrogate(static_cast<char32_t>(mark));
                units[count++] = QChar::lowSurrogate(static_cast<char32_t>(mark));
            }
        }
        sink_.endValue(QStringView(units, count));
        inLine_ = false;
    }

    ColumnSink &sink_;
    QString units_;
    bool inLine_ = false;  // some of the current line's bytes were taken
    bool opened_ = false;  // the current line starts with a quote
};

// Feeds a file to a splitter in pieces of bounded size; progress, if any,
// gets the bytes as they are read, and a stop ends the reading early.
ReadStatus SplitFile(sys::File &file, ColumnSink &sink, BookProgress *progress = nullptr)
{
    constexpr qsizetype kReadBytes = 1 << 18;
    LineSplitter splitter(sink);
    QByteArray buffer(kReadBytes + 8, Qt::Uninitialized);
    qsizetype kept = 0;
    for (;;) {
        qsizetype got = 0;
        const int e = sys::ReadSome(file, buffer.data() + kept, kReadBytes, got);
        // A file that fails to read hands over what came before the failure.
        if (e != 0 || got == 0) {
            splitter.feed(buffer.data(), kept, true);
            return e != 0 ? ReadStatus::Failed : ReadStatus::Complete;
        }
        if (progress) {
            progress->advance(got);
            if (progress->shouldStop())
                return ReadStatus::Failed;
        }
        const qsizetype size = kept + got;
        kept = splitter.feed(buffer.data(), size, false);
        std::memmove(buffer.data(), buffer.data() + size - kept, static_cast<size_t>(kept));
    }
}

// Gathers each value whole for a caller that wants it so.
class WholeValues : public ColumnSink {
public:
    explicit WholeValues(const std::function<void(QStringView)> &onValue) : onValue_(onValue) {}
    void piece(QStringView units) override { value_.append(units); }
    void endValue(QStringView marks) override
    {
        value_.append(marks);
        onValue_(value_);
        value_.truncate(0);
    }

private:
    const std::function<void(QStringView)> &onValue_;
    QString value_;
};

// Counts what a ColumnModel::Builder would store: a value of line marks
// alone shares its units with the same value before it.
class Counter : public ColumnSink {
public:
    void piece(QStringView units) override { valueUnits_ += units.size(); }
    void endValue(QStringView marks) override
    {
        ++size.values;
        size.units += valueUnits_ == 0 ? 0 : valueUnits_ + marks.size();
        valueUnits_ = 0;
    }
    ColumnSize size;

private:
    qsizetype valueUnits_ = 0;
};

}  // namespace

QByteArray EncodeColumn(const QStringList &values, qsizetype rowCount)
{
    return EncodeWhole(values, rowCount);
}

QByteArray EncodeColumn(const ColumnModel::Builder &values, qsizetype rowCount)
{
    return EncodeWhole(values, rowCount);
}

int EncodeColumn(const ColumnModel::Builder &values, qsizetype rowCount, const ByteSink &sink)
{
    return EncodeValues(values, rowCount, sink);
}

QStringList DecodeColumn(QByteArrayView bytes)
{
    return DecodeColumn(bytes, bytes.size());
}

QStringList DecodeColumn(QByteArrayView bytes, qsizetype pieceBytes)
{
    QStringList values;
    const std::function<void(QStringView)> onValue = [&values](QStringView value) { values.append(value.toString()); };
    WholeValues sink(onValue);
    LineSplitter splitter(sink);
    QByteArray buffer;
    qsizetype at = 0;
    do {
        const qsizetype size = std::min(pieceBytes, bytes.size() - at);
        buffer.append(bytes.sliced(at, size));
        at += size;
        const qsizetype kept = splitter.feed(buffer.constData(), buffer.size(), at == bytes.size());
        buffer.remove(0, buffer.size() - kept);
    } while (at < bytes.size());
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

ReadStatus ReadColumnValues(const QString &path, ColumnSink &sink)
{
    sys::File file;
    if (sys::OpenRegular(path, file) != 0)
        return ReadStatus::NotOpened;
    return SplitFile(file, sink);
}

std::optional<ColumnSize> MeasureColumnFile(const QString &path, bool *failed, BookProgress *progress)
{
    Counter counter;
    sys::File file;
    const ReadStatus status =
        sys::OpenRegular(path, file) != 0 ? ReadStatus::NotOpened : SplitFile(file, counter, progress);
    if (failed)
        *failed = status == ReadStatus::Failed;
    if (status == ReadStatus::NotOpened)
        return std::nullopt;
    return counter.size;
}

ReadStatus ReadColumnFile(const QString &path, const std::function<void(ColumnSize)> &onOpen,
                          const std::function<void(QStringView)> &onValue)
{
    const std::optional<ColumnSize> size = MeasureColumnFile(path);
    if (!size)
        return ReadStatus::NotOpened;
    onOpen(*size);
    WholeValues sink(onValue);
    return ReadColumnValues(path, sink);
}

}  // namespace orinote
