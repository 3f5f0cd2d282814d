#pragma once
// The recycling editor's grid contents: 50 rows of 7 cell texts, filled from
// RecyTable and written back into it when the user accepts the editor.

#include "items/itemtables.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TRecyGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 7;

    // separator: the one the totals are shown and read with.
    explicit TRecyGridModel(QChar separator, QObject *parent = nullptr);
    QChar DecimalSeparator() const { return FDecimalSeparator; }

    // Text of cell (col 0..6, row 1..50); out of range reads give the empty
    // text and writes are ignored.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    // Every row from RecyTable: the texts as they are, the quantities in
    // decimal, the totals with two decimals.
    void FillFromRecyTable();
    // Every row from that table, as above.
    void Fill(const std::array<TRecy, RecyCount> &table);
    // Every row back into RecyTable: the texts as they stand, the counters
    // converted (0 when a text does not convert). Returns whether RecyTable
    // changed.
    bool WriteToRecyTable() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QChar FDecimalSeparator;
    std::vector<QStringList> FRows;  // FRows[row - 1]
};
