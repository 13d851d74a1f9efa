#include "columnmodel.h"

namespace orinote {

void ColumnModel::Builder::reserve(qsizetype values, qsizetype units)
{
    starts_.reserve(static_cast<size_t>(values));
    lengths_.reserve(static_cast<size_t>(values));
    text_.reserve(units);
}

void ColumnModel::Builder::append(QStringView value)
{
    starts_.push_back(text_.size());
    lengths_.push_back(value.size());
    text_.append(value);
}

int ColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(size());
}

QVariant ColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return at(index.row()).toString();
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
    starts_[row] = text_.size();
    lengths_[row] = text.size();
    text_.append(text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    compactIfWasteful();
    return true;
}

bool ColumnModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    starts_.insert(starts_.begin() + row, static_cast<size_t>(count), text_.size());
    lengths_.insert(lengths_.begin() + row, static_cast<size_t>(count), 0);
    endInsertRows();
    return true;
}

bool ColumnModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    starts_.erase(starts_.begin() + row, starts_.begin() + row + count);
    lengths_.erase(lengths_.begin() + row, lengths_.begin() + row + count);
    endRemoveRows();
    compactIfWasteful();
    return true;
}

QStringView ColumnModel::at(qsizetype row) const
{
    const auto r = static_cast<size_t>(row);
    return QStringView(text_).sliced(starts_[r], lengths_[r]);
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
    starts_.push_back(text_.size());
    lengths_.push_back(value.size());
    text_.append(value);
    endInsertRows();
}

void ColumnModel::assign(Builder &&values)
{
    beginResetModel();
    text_ = std::move(values.text_);
    starts_ = std::move(values.starts_);
    lengths_ = std::move(values.lengths_);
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
    for (const qsizetype length : lengths_)
        used += length;
    if (text_.size() < 1024 || used * 2 >= text_.size())
        return;
    QString compact;
    compact.reserve(used);
    for (size_t row = 0; row < starts_.size(); ++row) {
        const qsizetype start = compact.size();
        compact.append(QStringView(text_).sliced(starts_[row], lengths_[row]));
        starts_[row] = start;
    }
    text_ = std::move(compact);
}

}  // namespace orinote
