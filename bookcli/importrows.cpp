/*
 * Turns decoded CSV text into values for each column of a book, or into a single refusal message.
 * ReadCsv drives a RowCollector. It holds back the first record until it knows whether that record
 * is this book's headings (skipped), another book's headings (refused) or data. Each later field
 * part is checked character by character; characters that code page 932 stores as a near match are
 * replaced and noted, and the text is appended to that column's Builder. A consumed callback lets
 * the mapped input drop bytes already read. AppendImportRows rebuilds each column as the old
 * values followed by the new ones.
 */
#include "importrows.h"

#include "booktables.h"
#include "cp932.h"
#include "csvreader.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace orinote::bookcli {
namespace {

const QString kNothingWritten = QStringLiteral("何も書き込んでいません。");

bool IsHeadingRow(const QStringList &fields, const ColumnTable &columns)
{
    // A heading row must match exactly in count and in text; nothing is trimmed.
    if (fields.size() != static_cast<qsizetype>(columns.size()))
        return false;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (fields[k] != columns[static_cast<size_t>(k)].heading)
            return false;
    }
    return true;
}

QString CodePoint(char32_t c)
{
    // Shown as at least four hex digits in upper case: 0x3000 gives "U+3000" and 0x1F600 gives
    // "U+1F600".
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString CodePoint(const QString &character)
{
    // toUcs4 joins a surrogate pair, so a character outside the BMP shows its full code point. An
    // empty string gives U+0000.
    return CodePoint(character.toUcs4().value(0));
}

// No heading of any book is longer.
qsizetype LongestHeading()
{
    // Worked out once, on the first call, over the columns of every book.
    static const qsizetype longest = [] {
        qsizetype n = 0;
        for (const BookDescription *book : AllBooks()) {
            for (const BookColumn &column : book->columns)
                n = std::max(n, column.heading.size());
        }
        return n;
    }();
    return longest;
}

// No book has more columns.
qsizetype MostColumns()
{
    static const qsizetype most = [] {
        qsizetype n = 0;
        for (const BookDescription *book : AllBooks())
            n = std::max(n, static_cast<qsizetype>(book->columns.size()));
        return n;
    }();
    return most;
}

// Tab is kept; a line break inside a value becomes a space when it is saved.
bool IsRefusedControl(char16_t c)
{
    // Refuses C0 controls other than tab, LF and CR, and DEL. For example, U+0000 and U+001B are
    // refused, while U+0009 passes.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F;
}

QString ColumnPlace(qsizetype column, const BookDescription &book)
{
    // column counts from 0 and is shown from 1: column 0 reads "1 列目".
    return QStringLiteral("%1 列目（%2）").arg(column + 1).arg(book.columns[static_cast<size_t>(column)].heading);
}

// Puts each field into its column as the reader hands it over, and stops at
// the first one that cannot go in.
class RowCollector : public CsvVisitor {
public:
    RowCollector(const QString &fileName, const BookDescription &book, const DecodedInput &input)
        : fileName_(fileName), book_(book), input_(input), columns_(book.columns.size())
    {
        // As many rows as lines is enough, and rarely too many; a column's text
        // rarely needs more units than its share of the bytes.
        const QByteArrayView text = input.utf8;
        qsizetype lines = input.lines;
        // A negative count means the input was not counted while it was read, so the LFs are
        // counted here, starting from 1.
        if (lines < 0) {
            lines = 1;
            for (const char *at = text.data(), *end = at + text.size();
                 (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
                ++lines;
        }
        // For example, 1000 lines and 30000 bytes over 10 columns reserve 1000 values and 3000
        // units in each column.
        for (ColumnModel::Builder &column : columns_)
            column.reserve(lines, text.size() / static_cast<qsizetype>(columns_.size()));
    }

    bool fieldPart(QStringView part, qsizetype row) override
    {
        if (!firstRecord_)
            return put(part, row);
        // While the first record may still be headings, its text is built up in pending_ instead
        // of going to a column.
        pending_ += part;
        // Longer than any heading: the first record is a row of data.
        if (pending_.size() <= LongestHeading())
            return true;
        // Once pending_ is longer than any heading, the fields held so far go in as data. The held
        // text then follows as the start of the current field.
        return takeFirstAsData(row) && put(std::exchange(pending_, {}), row);
    }

    bool fieldEnd(qsizetype row) override
    {
        if (!firstRecord_)
            return endField(row);
        first_ << std::exchange(pending_, {});
        // Wider than any book: a row of data, and too wide at that.
        if (first_.size() <= MostColumns())
            return true;
        // A record wider than every book is data, and the next field will be refused as having no
        // column.
        return takeFirstAsData(row);
    }

    bool recordEnd(qsizetype row) override
    {
        if (firstRecord_) {
            firstRecord_ = false;
            // A matching heading row is dropped and does not count toward count_.
            if (IsHeadingRow(first_, book_.columns))
                return true;
            // Another book's headings mean the file was meant for that book.
            for (const BookDescription *other : AllBooks()) {
                if (other != &book_ && IsHeadingRow(first_, other->columns)) {
                    refuse(QStringLiteral("%1: %2のデータの見出しです。--book %3 で取り込むつもりではありませんか。")
                               .arg(place(row), other->displayName, other->id));
                    return false;
                }
            }
            // The first record turned out to be data, so its held fields go in before the record
            // is closed like any other.
            if (!takeFirstAsData(row))
                return false;
        }
        // A short record is padded with empty values. For example, 3 fields in a 5-column book add
        // 2 empty values.
        for (; column_ < static_cast<qsizetype>(columns_.size()); ++column_)
            columns_[static_cast<size_t>(column_)].append(QStringView());
        column_ = 0;
        ++count_;
        return true;
    }

    // The fields of the first record so far go in as values.
    bool takeFirstAsData(qsizetype row)
    {
        // Cleared first, so that put and endField below, and every later call, store values
        // directly.
        firstRecord_ = false;
        for (const QString &value : std::as_const(first_)) {
            // Each held field goes in through put and then endField, so the same checks apply to
            // it as to later fields.
            if (!put(value, row) || !endField(row))
                return false;
        }
        first_.clear();
        return true;
    }

    ImportRows takeRows() { return {std::move(columns_), count_, input_.used, std::move(substitutions_)}; }
    const std::optional<QString> &refusal() const { return refusal_; }

private:
    // Whether the field begun here has a column to go into.
    bool opens(qsizetype row)
    {
        if (open_)
            return true;
        const auto width = static_cast<qsizetype>(columns_.size());
        // The field after the last column is refused. In a 5-column book, column_ is 5 at the
        // sixth field, and the message names column 6.
        if (column_ >= width) {
            refuse(QStringLiteral("%1、%2 列目: %3のデータは %4 列なので、%2 列目から先は入りません。")
                       .arg(place(row))
                       .arg(width + 1)
                       .arg(book_.displayName)
                       .arg(width));
            return false;
        }
        // open_ makes the check run once per field, however many parts the field arrives in.
        open_ = true;
        return true;
    }

    bool endField(qsizetype row)
    {
        if (!opens(row))
            return false;
        // Closing the value moves the collector to the next column and ends the field begun in
        // opens.
        columns_[static_cast<size_t>(column_++)].endValue();
        open_ = false;
        return true;
    }

    // Part of a field's text, checked and stored.
    bool put(QStringView value, qsizetype row)
    {
        if (!opens(row))
            return false;
        // One look-up per character: most are stored as they are.
        QString changed;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t c = value[i].unicode();
            // An ASCII character is never substituted; only the control check applies to it.
            if (c < 0x80) {
                if (!IsRefusedControl(c))
                    continue;
                refuse(QStringLiteral("%1: 制御文字 (%2) はデータに入れられません。")
                           .arg(place(row, column_), CodePoint(c)));
                return false;
            }
            // ReadBackAs gives the character a code page 932 file reads back. The same character
            // is kept, kNotStored is refused, and any other result replaces the character.
            const char16_t stored = ReadBackAs(c);
            if (stored == c)
                continue;
            if (stored == kNotStored) {
                // The rest from this character on is passed, so FindUnstorable reports the
                // character found at this point.
                refuseUnstorable(value.sliced(i), row);
                return false;
            }
            note(c, stored, row);
            // A copy is made only at the first substitution, and the same index is used because
            // each unit is replaced by one unit.
            if (changed.isNull())
                changed = value.toString();
            changed[i] = QChar(stored);
        }
        columns_[static_cast<size_t>(column_)].appendPiece(changed.isNull() ? value : QStringView(changed));
        return true;
    }

    void refuseUnstorable(QStringView rest, qsizetype row)
    {
        const auto bad = FindUnstorable(rest);
        const QString character = bad ? bad->character : rest.first(1).toString();
        const QString where = place(row, column_);
        // U+FFFD coming from bytes that did not decode gets a message about the encoding, not
        // about storing.
        if (input_.hadInvalidBytes && character == QChar(0xFFFD)) {
            const QString how = input_.used == InputEncoding::Cp932
                                    ? QStringLiteral("UTF-8 としてもコードページ 932 としても")
                                    : QStringLiteral("UTF-8 として");
            refuse(QStringLiteral("%1: %2読めないバイトがあります。--encoding を確かめてください。").arg(where, how));
        } else {
            refuse(QStringLiteral("%1: 「%2」(%3) はコードページ 932 のファイルに保存できない文字です。")
                       .arg(where, character, CodePoint(character)));
        }
    }

    void note(char16_t from, char16_t to, qsizetype row)
    {
        // One entry per source character: later hits only raise the count, and the first row and
        // column are kept.
        for (Substitution &s : substitutions_) {
            if (s.from == from) {
                ++s.count;
                return;
            }
        }
        substitutions_.push_back({from, to, 1, row, column_});
    }

    QString place(qsizetype row) const { return QStringLiteral("「%1」の %2 行目").arg(fileName_).arg(row); }
    QString place(qsizetype row, qsizetype column) const
    {
        return QStringLiteral("%1、%2").arg(place(row), ColumnPlace(column, book_));
    }
    // Every refusal message ends with the notice that nothing was written.
    void refuse(const QString &message) { refusal_ = message + kNothingWritten; }

    const QString &fileName_;
    const BookDescription &book_;
    const DecodedInput &input_;
    std::vector<ColumnModel::Builder> columns_;
    qsizetype column_ = 0;
    // Records whether column_ already has a value begun.
    bool open_ = false;  // a field of column_ has begun
    qsizetype count_ = 0;
    // Until the first record is known not to be headings, it is held here.
    bool firstRecord_ = true;
    QStringList first_;
    QString pending_;
    std::optional<QString> refusal_;
    std::vector<Substitution> substitutions_;
};

}  // namespace

std::variant<ImportRows, ImportRefusal> ReadImportRows(const DecodedInput &input, const QString &fileName,
                                                       const BookDescription &book)
{
    RowCollector collector(fileName, book, input);
    // Bytes before upTo are never read again, so a mapped input may drop them from memory.
    const CsvRead read = ReadCsv(input.utf8, collector, [&input](const char *upTo) {
        if (input.mapped)
            input.mapped->dropBefore(upTo);
    });
    // A malformed file is reported before any refusal from the collector.
    if (read.outcome == CsvOutcome::Malformed) {
        return ImportRefusal{QStringLiteral("「%1」の %2 行目: CSV として読めません。引用符 \" の対応を確かめてください。%3")
                                 .arg(fileName)
                                 .arg(read.row)
                                 .arg(kNothingWritten)};
    }
    // A refusal stops the reader, so no rows are returned with it.
    if (collector.refusal())
        return ImportRefusal{*collector.refusal()};
    return collector.takeRows();
}

QStringList SubstitutionNotice(const std::vector<Substitution> &substitutions, const BookDescription &book)
{
    if (substitutions.empty())
        return {};
    QStringList lines{QStringLiteral("注意: コードページ 932 で近い文字として保存される文字を、その文字に置き換えました:")};
    for (const Substitution &s : substitutions) {
        lines << QStringLiteral("  %1 (%2) → %3 (%4): %5 か所、最初は %6 行目、%7")
                     .arg(QChar(s.from))
                     .arg(CodePoint(s.from))
                     .arg(QChar(s.to))
                     .arg(CodePoint(s.to))
                     .arg(s.count)
                     .arg(s.firstRow)
                     .arg(ColumnPlace(s.firstColumn, book));
    }
    return lines;
}

void AppendImportRows(Book &book, ImportRows &&rows)
{
    for (int k = 0; k < book.columnCount(); ++k) {
        ColumnModel &model = *book.model(k);
        ColumnModel::Builder &added = rows.columns[static_cast<size_t>(k)];
        // An empty column takes the new values whole, with no copying.
        if (model.size() == 0) {
            model.assign(std::move(added));
            continue;
        }
        // The units of old and new values are summed first, so a single reserve fits the whole
        // rebuilt column.
        qsizetype units = 0;
        for (qsizetype row = 0; row < model.size(); ++row)
            units += model.at(row).size();
        for (qsizetype row = 0; row < added.size(); ++row)
            units += added.at(row).size();
        ColumnModel::Builder values;
        values.reserve(model.size() + added.size(), units);
        for (qsizetype row = 0; row < model.size(); ++row)
            values.append(model.at(row));
        for (qsizetype row = 0; row < added.size(); ++row)
            values.append(added.at(row));
        model.assign(std::move(values));
    }
}

}  // namespace orinote::bookcli
