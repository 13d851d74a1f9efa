/*
 * Keeps one column's values as a single text plus one packed 64-bit entry per row, so the model
 * never holds a QString per row. Builder fills that text and its entries, either a whole value at
 * a time or piece by piece. It stores a value made only of line marks once and points every later
 * row holding the same marks at that copy. The model reads rows through at() and cuts long values
 * for display. setData and removeRows leave text that no row points to any more, and
 * compactIfWasteful rebuilds the storage once that text outweighs what is used. A Builder is
 * filled first and then handed over with assign(), which resets any attached views.
 */
#include "columnmodel.h"

#include "cp932.h"

namespace orinote {

namespace {

// Whether text is nothing but line marks: the last code points of plane 16.
bool IsMarksOnly(QStringView text)
{
    // Marks come only as surrogate pairs, so empty text or an odd size cannot be marks alone; an
    // empty value is therefore never shared.
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (text[i].unicode() != 0xDBFF || text[i + 1].unicode() < 0xDF00)
            return false;
    }
    return true;
}

}  // namespace

void ColumnModel::Builder::reserve(qsizetype values, qsizetype units)
{
    entries_.reserve(static_cast<size_t>(values));
    // Room for the first of each shared value, which is counted as none: 31
    // sets of line marks at most, of ten units at most.
    text_.reserve(units + 31 * 10);
}

void ColumnModel::Builder::append(QStringView value)
{
    const qsizetype start = text_.size();
    // The value is copied into text_ first; finishValue then either keeps it there or truncates it
    // away when an earlier copy can be shared.
    text_.append(value);
    finishValue(start);
}

void ColumnModel::Builder::appendPiece(QStringView piece)
{
    // open_ of -1 means no value is open, so only the first piece records where the value starts.
    if (open_ < 0)
        open_ = text_.size();
    text_.append(piece);
}

void ColumnModel::Builder::endValue()
{
    // With no pieces given, the value is empty and starts at the current end of the text, so a row
    // is still added.
    const qsizetype start = open_ < 0 ? text_.size() : open_;
    open_ = -1;
    finishValue(start);
}

quint64 ColumnModel::Builder::entry(qsizetype start, qsizetype length)
{
    // A length of exactly kLongLength is also set aside, because at() reads that length field as
    // the flag. With 24 bits, a 20,000,000-unit value at start 100 stores longLengths_[100] =
    // 20000000 and the entry 100 << 24 | 16777215.
    if (static_cast<quint64>(length) >= kLongLength) {
        longLengths_[start] = length;
        length = static_cast<qsizetype>(kLongLength);
    }
    return static_cast<quint64>(start) << kLengthBits | static_cast<quint64>(length);
}

void ColumnModel::Builder::finishValue(qsizetype start)
{
    const QStringView value = QStringView(text_).sliced(start);
    if (IsMarksOnly(value)) {
        for (const quint64 shared : shared_) {
            const qsizetype at = static_cast<qsizetype>(shared >> kLengthBits);
            if (QStringView(text_).sliced(at, static_cast<qsizetype>(shared & kLongLength)) == value) {
                // On a match the copy just appended is dropped and the row reuses the earlier
                // entry. The first copy of each value goes into shared_ and also gets its own row
                // below.
                text_.truncate(start);
                entries_.push_back(shared);
                return;
            }
        }
        shared_.push_back(entry(start, value.size()));
    }
    entries_.push_back(entry(start, value.size()));
}

QStringView ColumnModel::Builder::at(qsizetype row) const
{
    const quint64 e = entries_[static_cast<size_t>(row)];
    const auto start = static_cast<qsizetype>(e >> kLengthBits);
    const auto length = static_cast<qsizetype>(e & kLongLength);
    // at() throws if the flag is set but no long length was recorded for this start.
    return QStringView(text_).sliced(start, length == kLongLength ? longLengths_.at(start) : length);
}

qsizetype ColumnModel::Builder::units() const
{
    qsizetype units = 0;
    for (qsizetype row = 0; row < size(); ++row)
        units += at(row).size();
    return units;
}

namespace {

// A cut value: line marks take at most ten units at its end, so a value
// longer than this has more to show than its first ShownUnits.
constexpr qsizetype kMarksRoom = 16;

QString ShownText(QStringView value)
{
    // A value of up to 4016 units is shown whole. A 5000-unit value shows its first 4000 units,
    // then the ellipsis.
    if (value.size() <= ColumnModel::ShownUnits + kMarksRoom)
        return VisibleText(value);
    qsizetype cut = ColumnModel::ShownUnits;
    // Stepping back before a high surrogate keeps a pair from being split, so the cut can fall at
    // 3999.
    if (value[cut - 1].isHighSurrogate())
        --cut;
    return VisibleText(value.first(cut)) + QStringLiteral("…");
}

}  // namespace

int ColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(size());
}

QVariant ColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A list shows what a person can read; editing works on the stored text.
    return role == Qt::DisplayRole ? ShownText(at(index.row())) : at(index.row()).toString();
}

Qt::ItemFlags ColumnModel::flags(const QModelIndex &index) const
{
    // ItemIsEditable is not set, so views start no editor on their own; setData still accepts
    // values.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool ColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const QString text = value.toString();
    // The new text goes at the end of text_ and the entry is repointed there; the old text stays
    // until compaction. The value is not checked for marks, so it is never shared.
    values_.entries_[static_cast<size_t>(index.row())] = values_.entry(values_.text_.size(), text.size());
    values_.text_.append(text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // Compaction keeps every row's value, so the rows just signalled still read the same
    // afterwards.
    compactIfWasteful();
    return true;
}

bool ColumnModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    // All new rows get the same empty entry at the end of the text, and no text is appended.
    values_.entries_.insert(values_.entries_.begin() + row, static_cast<size_t>(count),
                            values_.entry(values_.text_.size(), 0));
    endInsertRows();
    return true;
}

bool ColumnModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The removed rows' text stays in text_ until compactIfWasteful rebuilds it.
    values_.entries_.erase(values_.entries_.begin() + row, values_.entries_.begin() + row + count);
    endRemoveRows();
    compactIfWasteful();
    return true;
}

QStringList ColumnModel::stringList() const
{
    QStringList values;
    values.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        values.append(at(row).toString());
    return values;
}

void ColumnModel::append(QStringView value)
{
    const int row = static_cast<int>(size());
    beginInsertRows(QModelIndex(), row, row);
    values_.append(value);
    endInsertRows();
}

void ColumnModel::assign(Builder &&values)
{
    beginResetModel();
    values_ = std::move(values);
    endResetModel();
}

void ColumnModel::setStringList(const QStringList &values)
{
    Builder builder;
    qsizetype units = 0;
    for (const QString &value : values)
        units += value.size();
    builder.reserve(values.size(), units);
    for (const QString &value : values)
        builder.append(value);
    assign(std::move(builder));
}

void ColumnModel::clear()
{
    assign(Builder());
}

void ColumnModel::compactIfWasteful()
{
    qsizetype used = 0;
    for (qsizetype row = 0; row < size(); ++row)
        used += at(row).size();
    // A text under 1024 units is never rebuilt. With 3000 units stored and 1400 used, 2800 < 3000
    // triggers a rebuild; with 1500 used it stays as it is.
    if (values_.text_.size() < 1024 || used * 2 >= values_.text_.size())
        return;
    Builder compact;
    compact.reserve(size(), used);
    for (qsizetype row = 0; row < size(); ++row)
        compact.append(at(row));
    // This assignment comes only after the loop, because each view from at() points into the old
    // text. No signal is sent, since every row keeps its value.
    values_ = std::move(compact);
}

}  // namespace orinote
