#include "columnmodel.h"

#include "cp932.h"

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

QStringView ColumnModel::Builder::at(qsizetype row) const
{
    const auto r = static_cast<size_t>(row);
    return QStringView(text_).sliced(starts_[r], lengths_[r]);
}

qsizetype ColumnModel::Builder::units() const
{
    qsizetype units = 0;
    for (const qsizetype length : lengths_)
        units += length;
    return units;
}

namespace {

// A cut value: line marks take at most ten units at its end, so a value
// longer than this has more to show than its first ShownUnits.
constexpr qsizetype kMarksRoom = 16;

QString ShownText(QStringView value)
{
    if (value.size() <= ColumnModel::ShownUnits + kMarksRoom)
        return VisibleText(value);
    qsizetype cut = ColumnModel::ShownUnits;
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
    values_.lengths_[row] = text.size();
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
    for (const qsizetype length : values_.lengths_)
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
