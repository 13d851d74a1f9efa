#include "csvreader.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <csv.h>
#include <new>

namespace orinote::bookcli {
namespace {

struct Reading {
    explicit Reading(CsvVisitor &v) : visitor(v) {}

    CsvVisitor &visitor;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString scratch;
    qsizetype fieldsInRecord = 0;
    qsizetype row = 1;
    int previousEnd = 0;
    bool stopped = false;
    bool endedRecord = false;  // a terminator outside quotes was reported
};

void OnField(void *bytes, size_t length, void *data)
{
    auto &r = *static_cast<Reading *>(data);
    if (r.stopped)
        return;
    const QByteArrayView utf8(static_cast<const char *>(bytes), static_cast<qsizetype>(length));
    if (r.scratch.size() < utf8.size())  // UTF-16 never needs more units than UTF-8 has bytes
        r.scratch.resize(utf8.size());
    QChar *const start = r.scratch.data();
    const QChar *end = start;
    // Most fields are plain ASCII, which needs no decoder.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<signed char>(c) >= 0; })) {
        end = std::transform(utf8.begin(), utf8.end(), start, [](char c) { return QChar(c); });
    } else {
        end = r.decoder.appendToBuffer(start, utf8);
    }
    ++r.fieldsInRecord;
    r.stopped = !r.visitor.field(QStringView(start, end), r.row);
}

void OnRecordEnd(int terminator, void *data)
{
    auto &r = *static_cast<Reading *>(data);
    r.endedRecord = true;
    if (r.stopped)
        return;
    if (r.fieldsInRecord > 0) {
        r.fieldsInRecord = 0;
        r.stopped = !r.visitor.recordEnd(r.row);
        ++r.row;
    } else if (terminator == CSV_LF && r.previousEnd == CSV_CR) {
        // The LF of a CR LF that ended the line before.
        r.previousEnd = 0;
        return;
    } else if (terminator != -1) {
        ++r.row;  // a blank line
    }
    r.previousEnd = terminator;
}

// Spaces belong to the field.
int NeverSpace(unsigned char)
{
    return 0;
}

class Parser {
public:
    Parser()
    {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            throw std::bad_alloc();
        csv_set_space_func(&parser_, NeverSpace);
    }
    ~Parser() { csv_free(&parser_); }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // False when the input is malformed.
    bool parse(QByteArrayView bytes, Reading &reading)
    {
        const auto length = static_cast<size_t>(bytes.size());
        return check(csv_parse(&parser_, bytes.data(), length, OnField, OnRecordEnd, &reading) == length);
    }
    bool finish(Reading &reading) { return check(csv_fini(&parser_, OnField, OnRecordEnd, &reading) == 0); }

private:
    bool check(bool ok)
    {
        const int error = csv_error(&parser_);
        if (error == CSV_ENOMEM || error == CSV_ETOOBIG)
            throw std::bad_alloc();
        return ok && error == CSV_SUCCESS;
    }

    csv_parser parser_{};
};

// What libcsv makes of a whole line without quotes, made without it: its
// fields split at commas, then its end as one or two terminators. Most lines
// of a CSV file have no quotes, and libcsv reads every byte through a switch.
void ReadPlainLine(const char *begin, const char *end, const char *next, Reading &reading)
{
    if (begin != end) {
        for (const char *at = begin; !reading.stopped;) {
            const auto *comma = static_cast<const char *>(std::memchr(at, ',', static_cast<size_t>(end - at)));
            const char *fieldEnd = comma ? comma : end;
            OnField(const_cast<char *>(at), static_cast<size_t>(fieldEnd - at), &reading);
            if (!comma)
                break;
            at = comma + 1;
        }
    }
    OnRecordEnd(*end == '\r' ? CSV_CR : CSV_LF, &reading);
    if (next - end == 2)
        OnRecordEnd(CSV_LF, &reading);
}

}  // namespace

CsvRead ReadCsv(QByteArrayView utf8, CsvVisitor &visitor, const std::function<void(const char *)> &consumed)
{
    constexpr qsizetype kConsumedEvery = 4 << 20;
    Reading reading(visitor);
    Parser parser;
    const char *at = utf8.data();
    const char *const end = at + utf8.size();
    // True while libcsv is inside a record: a quoted field may run over lines.
    bool inLibcsv = false;
    const char *told = at;
    while (at < end && !reading.stopped) {
        // libcsv keeps its own copy of a field it has not finished.
        if (consumed && at - told >= kConsumedEvery) {
            consumed(at);
            told = at;
        }
        const char *lineEnd = at;
        bool quoted = false;
        for (; lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r'; ++lineEnd)
            quoted |= *lineEnd == '"';
        const bool crLf = lineEnd + 1 < end && lineEnd[0] == '\r' && lineEnd[1] == '\n';
        const char *next = lineEnd == end ? end : lineEnd + (crLf ? 2 : 1);
        if (!inLibcsv && !quoted && lineEnd != end) {
            ReadPlainLine(at, lineEnd, next, reading);
            at = next;
            continue;
        }
        // libcsv reports the end of a record, or a blank line, only at the
        // line's end: after one, it stands between records again.
        reading.endedRecord = false;
        // A long line goes in parts, each given up once libcsv has it.
        for (const char *part = at; part < next;) {
            const char *partEnd = next - part > kConsumedEvery ? part + kConsumedEvery : next;
            if (!parser.parse(QByteArrayView(part, partEnd - part), reading))
                return {CsvOutcome::Malformed, reading.row};
            if (consumed && partEnd != next) {
                consumed(partEnd);
                told = partEnd;
            }
            part = partEnd;
        }
        inLibcsv = !reading.endedRecord;
        at = next;
    }
    if (reading.stopped)
        return {CsvOutcome::Stopped, reading.row};
    if (!parser.finish(reading))
        return {CsvOutcome::Malformed, reading.row};
    return {reading.stopped ? CsvOutcome::Stopped : CsvOutcome::Complete, reading.row};
}

}  // namespace orinote::bookcli
