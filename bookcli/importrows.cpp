#include "importrows.h"

#include "booktables.h"
#include "cp932.h"

#include <span>

namespace orinote::bookcli {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHeadingRow(const CsvTable &table, const CsvRecord &record, const ColumnTable &columns)
{
    if (record.fieldCount != static_cast<qsizetype>(columns.size()))
        return false;
    for (qsizetype k = 0; k < record.fieldCount; ++k) {
        if (table.field(record.firstField + k) != columns[static_cast<size_t>(k)].heading)
            return false;
    }
    return true;
}

QString Place(const QString &fileName, qsizetype row)
{
    return QStringLiteral("「%1」の %2 行目").arg(fileName).arg(row);
}

QString Place(const QString &fileName, qsizetype row, qsizetype column, const ColumnTable &columns)
{
    return QStringLiteral("%1、%2 列目（%3）")
        .arg(Place(fileName, row))
        .arg(column + 1)
        .arg(columns[static_cast<size_t>(column)].heading);
}

QString CodePoint(const QString &character)
{
    return QStringLiteral("U+%1").arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
}

const QString kNothingWritten = QStringLiteral("何も書き込んでいません。");

}  // namespace

std::variant<ImportRows, ImportRefusal> ReadImportRows(const QByteArray &bytes, const QString &fileName,
                                                       InputEncoding encoding, const BookDescription &book)
{
    const ColumnTable &columns = book.columns;
    const DecodedInput input = DecodeInput(bytes, encoding);
    CsvReadResult read = ReadCsv(input.utf8);
    if (read.malformedRow) {
        return ImportRefusal{QStringLiteral("%1: CSV として読めません。引用符 \" の対応を確かめてください。%2")
                                 .arg(Place(fileName, *read.malformedRow), kNothingWritten)};
    }
    ImportRows rows{std::move(read.table), 0, input.used};
    const CsvTable &table = rows.table;
    if (!table.records.empty() && IsHeadingRow(table, table.records.front(), columns))
        rows.firstRecord = 1;
    // Another book's headings mean the file was meant for that book.
    for (const BookDescription *other : AllBooks()) {
        if (other != &book && !table.records.empty() &&
            IsHeadingRow(table, table.records.front(), other->columns)) {
            return ImportRefusal{QStringLiteral("%1: %2のデータの見出しです。--book %3 で取り込むつもりではありませんか。%4")
                                     .arg(Place(fileName, table.records.front().row), other->displayName,
                                          other->id, kNothingWritten)};
        }
    }

    const auto columnCount = static_cast<qsizetype>(columns.size());
    const CsvRecord *tooWide = nullptr;
    for (size_t i = static_cast<size_t>(rows.firstRecord); i < table.records.size(); ++i) {
        if (table.records[i].fieldCount > columnCount) {
            tooWide = &table.records[i];
            break;
        }
    }

    // One pass over all the imported text finds the first character the files
    // cannot hold; only then is its field looked up.
    const CsvRecord *badRecord = nullptr;
    qsizetype badColumn = 0;
    QString badCharacter;
    if (rows.count() > 0) {
        const qsizetype from = table.fieldStarts[static_cast<size_t>(table.records[static_cast<size_t>(
            rows.firstRecord)].firstField)];
        if (const auto bad = FindUnstorable(QStringView(table.text).sliced(from))) {
            std::tie(badRecord, badColumn) = table.fieldAt(from + bad->position);
            badCharacter = bad->character;
        }
    }

    if (tooWide && (!badRecord || tooWide->row <= badRecord->row)) {
        return ImportRefusal{
            QStringLiteral("%1、%2 列目: この行には列が %3 個あります。%4のデータは %5 列なので、%2 列目から先は入りません。%6")
                .arg(Place(fileName, tooWide->row))
                .arg(columnCount + 1)
                .arg(tooWide->fieldCount)
                .arg(book.displayName)
                .arg(columnCount)
                .arg(kNothingWritten)};
    }
    if (badRecord) {
        const QString place = Place(fileName, badRecord->row, badColumn, columns);
        if (input.hadInvalidBytes && badCharacter == QChar(kReplacement)) {
            const QString how = input.used == InputEncoding::Cp932 && encoding == InputEncoding::Auto
                                    ? QStringLiteral("UTF-8 としてもコードページ 932 としても")
                                    : EncodingName(input.used) + QStringLiteral(" として");
            return ImportRefusal{QStringLiteral("%1: %2読めないバイトがあります。--encoding を確かめてください。%3")
                                     .arg(place, how, kNothingWritten)};
        }
        return ImportRefusal{
            QStringLiteral("%1: 「%2」(%3) はコードページ 932 のファイルに保存できない文字です。%4")
                .arg(place, badCharacter, CodePoint(badCharacter), kNothingWritten)};
    }
    return rows;
}

void AppendImportRows(Book &book, const ImportRows &rows)
{
    const CsvTable &table = rows.table;
    const auto records = std::span(table.records).subspan(static_cast<size_t>(rows.firstRecord));
    for (int k = 0; k < book.columnCount(); ++k) {
        ColumnModel &model = *book.model(k);
        const auto value = [&table, k](const CsvRecord &r) {
            return k < r.fieldCount ? table.field(r.firstField + k) : QStringView();
        };
        qsizetype units = 0;
        for (qsizetype row = 0; row < model.size(); ++row)
            units += model.at(row).size();
        for (const CsvRecord &record : records)
            units += value(record).size();
        ColumnModel::Builder values;
        values.reserve(model.size() + rows.count(), units);
        for (qsizetype row = 0; row < model.size(); ++row)
            values.append(model.at(row));
        for (const CsvRecord &record : records)
            values.append(value(record));
        model.assign(std::move(values));
    }
}

}  // namespace orinote::bookcli
