#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unordered_map>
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
    // A value of line marks alone (an empty line, a line of a lone CR) is
    // kept once and shared by every row that holds it.
    class Builder {
    public:
        void reserve(qsizetype values, qsizetype units);
        void append(QStringView value);
        // A value a piece at a time: its pieces, then endValue().
        void appendPiece(QStringView piece);
        void endValue();
        qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
        QStringView at(qsizetype row) const;
        // UTF-16 units of all values together.
        qsizetype units() const;

    private:
        friend class ColumnModel;
        // Eight bytes a row: where the value starts in the text, and its
        // length; a length too large for its bits is kept aside by start.
        static constexpr int kLengthBits = 24;
        static constexpr quint64 kLongLength = (quint64(1) << kLengthBits) - 1;
        quint64 entry(qsizetype start, qsizetype length);
        void finishValue(qsizetype start);

        QString text_;
        std::vector<quint64> entries_;
        std::unordered_map<qsizetype, qsizetype> longLengths_;
        std::vector<quint64> shared_;  // each value of marks alone, once
        qsizetype open_ = -1;          // where the value being appended starts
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
