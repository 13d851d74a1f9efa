#include "csvreader.h"

#include <QStringDecoder>

#include <algorithm>
#include <new>
#include <csv.h>

namespace orinote::bookcli {
namespace {

// What the parser's callbacks build.
struct Reading {
    CsvTable table;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    qsizetype used = 0;  // units of table.text written so far
    qsizetype fieldsInRecord = 0;
    qsizetype row = 1;
    int previousEnd = 0;
};

void OnField(void *bytes, size_t length, void *data)
{
    auto &r = *static_cast<Reading *>(data);
    QChar *const start = r.table.text.data() + r.used;
    QChar *const end =
        r.decoder.appendToBuffer(start, QByteArrayView(static_cast<const char *>(bytes), qsizetype(length)));
    r.used += end - start;
    r.table.fieldStarts.push_back(r.used);
    ++r.fieldsInRecord;
}

void OnRecordEnd(int terminator, void *data)
{
    auto &r = *static_cast<Reading *>(data);
    if (r.fieldsInRecord > 0) {
        const auto fields = static_cast<qsizetype>(r.table.fieldStarts.size()) - 1;
        r.table.records.push_back({fields - r.fieldsInRecord, r.fieldsInRecord, r.row});
        r.fieldsInRecord = 0;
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

}  // namespace

QStringList CsvTable::fields(const CsvRecord &record) const
{
    QStringList out;
    for (qsizetype i = 0; i < record.fieldCount; ++i)
        out.append(field(record.firstField + i).toString());
    return out;
}

std::pair<const CsvRecord *, qsizetype> CsvTable::fieldAt(qsizetype at) const
{
    const auto next = std::upper_bound(fieldStarts.begin(), fieldStarts.end() - 1, at);
    const qsizetype index = (next - fieldStarts.begin()) - 1;
    const auto record = std::upper_bound(records.begin(), records.end(), index,
                                         [](qsizetype i, const CsvRecord &r) { return i < r.firstField; });
    if (record == records.begin())
        return {nullptr, 0};
    const CsvRecord &found = *(record - 1);
    return {&found, index - found.firstField};
}

CsvReadResult ReadCsv(QByteArrayView utf8)
{
    Reading reading;
    reading.table.text.resize(utf8.size());  // UTF-16 never needs more units than UTF-8 has bytes
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        throw std::bad_alloc();
    csv_set_space_func(&parser, NeverSpace);
    csv_set_blk_size(&parser, 4096);

    std::optional<qsizetype> malformed;
    const auto length = static_cast<size_t>(utf8.size());
    if (csv_parse(&parser, utf8.data(), length, OnField, OnRecordEnd, &reading) != length)
        malformed = reading.row;
    else if (csv_fini(&parser, OnField, OnRecordEnd, &reading) != 0 || csv_error(&parser) != CSV_SUCCESS)
        malformed = reading.row;
    const bool outOfMemory = csv_error(&parser) == CSV_ENOMEM || csv_error(&parser) == CSV_ETOOBIG;
    csv_free(&parser);
    if (outOfMemory)
        throw std::bad_alloc();

    reading.table.text.truncate(reading.used);
    return {std::move(reading.table), malformed};
}

}  // namespace orinote::bookcli
