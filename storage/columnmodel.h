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
// shown its VisibleText.
class ColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The values themselves: one text and where each value stands in it.
    // Filled without signalling anyone, then handed over with assign().
    // A value of line marks alone (an empty line, a line of a lone CR) is
    // kept once and shared by every row that holds it.
    class Builder {
    public:
        void reserve(qsizetype values, qsizetype units);
        void append(QStringView value);
        // A value a piece at a time: its pieces, then endValue().
        void appendPiece(QStringView piece);
        void endValue();
        qsizetype size() const { return static_cast<qsizetype>(starts_.size()); }
        QStringView at(qsizetype row) const;

    private:
        friend class ColumnModel;
        void finishValue(qsizetype start);

        QString text_;
        // Twelve bytes a row: a value longer than 4 G units could not be
        // written back anyway.
        std::vector<qsizetype> starts_;
        std::vector<quint32> lengths_;
        std::vector<std::pair<qsizetype, quint32>> shared_;  // each value of marks alone, once
        qsizetype open_ = -1;                // where the value being appended starts
    };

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
