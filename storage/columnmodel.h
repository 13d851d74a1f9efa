#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace orinote {

// The values of one book column, kept as one block of text with the position
// of each value, so that hundreds of thousands of entries cost little more
// than their text. Views ask only for the rows they show. A value is kept as
// read, bytes the code page cannot read and line marks included; views are
// shown its VisibleText, cut short when long (EditRole gives it whole).
class ColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The values themselves: one text and where each value stands in it.
    // Filled without signalling anyone, then handed over with assign().
    class Builder {
    public:
        void reserve(qsizetype values, qsizetype units);
        void append(QStringView value);
        qsizetype size() const { return static_cast<qsizetype>(starts_.size()); }
        QStringView at(qsizetype row) const;
        // UTF-16 units of all values together.
        qsizetype units() const;

    private:
        friend class ColumnModel;
        QString text_;
        std::vector<qsizetype> starts_;
        std::vector<qsizetype> lengths_;
    };

    // A list shows at most this many UTF-16 units of a value, then 「…」, so
    // that a value of megabytes draws and measures at once.
    static constexpr qsizetype ShownUnits = 4000;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    qsizetype size() const { return values_.size(); }
    QStringView at(qsizetype row) const { return values_.at(row); }
    QStringList stringList() const;
    // The values as they stand. A copy shares the text, so it is cheap, and
    // it can be read on another thread while this model goes on changing.
    const Builder &values() const { return values_; }

    void append(QStringView value);
    void assign(Builder &&values);
    void setStringList(const QStringList &values);
    void clear();

private:
    // Text no longer referenced piles up after edits; rebuild past this share.
    void compactIfWasteful();

    Builder values_;
};

}  // namespace orinote
