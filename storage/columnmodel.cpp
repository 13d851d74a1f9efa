#include "columnmodel.h"

#include "cp932.h"

namespace orinote {

namespace {

// Whether text is nothing but line marks: the last code points of plane 16.
bool IsMarksOnly(QStringView text)
{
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
    starts_.reserve(static_cast<size_t>(values));
    lengths_.reserve(static_cast<size_t>(values));
    // Room for the first of each shared value, which is counted as none.
    text_.reserve(units + 64);
}

void ColumnModel::Builder::append(QStringView value)
{
    const qsizetype start = text_.size();
    text_.append(value);
    finishValue(start);
}

void ColumnModel::Builder::appendPiece(QStringView piece)
{
    if (open_ < 0)
        open_ = text_.size();
    text_.append(piece);
}

void ColumnModel::Builder::endValue()
{
    const qsizetype start = open_ < 0 ? text_.size() : open_;
    open_ = -1;
    finishValue(start);
}

void ColumnModel::Builder::finishValue(qsizetype start)
{
    const QStringView value = QStringView(text_).sliced(start);
    if (IsMarksOnly(value)) {
        for (const auto &[at, length] : shared_) {
            if (QStringView(text_).sliced(at, length) == value) {
                text_.truncate(start);
                starts_.push_back(at);
                lengths_.push_back(length);
                return;
            }
        }
        shared_.emplace_back(start, static_cast<quint32>(value.size()));
    }
    starts_.push_back(start);
    lengths_.push_back(static_cast<quint32>(value.size()));
}

QStringView ColumnModel::Builder::at(qsizetype row) const
{
    const auto r = static_cast<size_t>(row);
    return QStringView(text_).sliced(starts_[r], lengths_[r]);
}

int ColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(size());
}

QVariant ColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A list shows what a person can read; editing works on the stored text.
    return role == Qt::DisplayRole ? VisibleText(at(index.row())) : at(index.row()).toString();
}

Qt::ItemFlags ColumnModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool ColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const QString text = value.toString();
    const auto row = static_cast<size_t>(index.row());
    values_.starts_[row] = values_.text_.size();
    values_.lengths_[row] = static_cast<quint32>(text.size());
    values_.text_.append(text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    compactIfWasteful();
    return true;
}

bool ColumnModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    values_.starts_.insert(values_.starts_.begin() + row, static_cast<size_t>(count), values_.text_.size());
    values_.lengths_.insert(values_.lengths_.begin() + row, static_cast<size_t>(count), 0);
    endInsertRows();
    return true;
}

bool ColumnModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    values_.starts_.erase(values_.starts_.begin() + row, values_.starts_.begin() + row + count);
    values_.lengths_.erase(values_.lengths_.begin() + row, values_.lengths_.begin() + row + count);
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
    for (const quint32 length : values_.lengths_)
        used += length;
    if (values_.text_.size() < 1024 || used * 2 >= values_.text_.size())
        return;
    Builder compact;
    compact.reserve(size(), used);
    for (qsizetype row = 0; row < size(); ++row)
        compact.append(at(row));
    values_ = std::move(compact);
}

}  // namespace orinote
