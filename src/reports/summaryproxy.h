#pragma once
// Sorting and grouping over the summary model. Without grouping the proxy is
// a flat list of the model's rows in sort order. Grouped by a column, the
// top level holds one group row per distinct value of that column (in its
// sort order), and each group's children are its rows followed by the
// group footer, which shows the column aggregates of the group's rows (so
// a view shows the footer while the group is expanded).
//
// SummaryRowKindRole tells the kinds of rows apart; the footer of the whole
// table is TotalText.

#include "reports/summarymodel.h"

#include <QAbstractProxyModel>

#include <vector>

constexpr int SummaryRowKindRole = Qt::UserRole + 21;
enum TSummaryRowKind { srData, srGroup, srGroupFooter };

class TSummaryProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit TSummaryProxy(QObject *parent = nullptr);

    void SetSummary(TSummaryModel *model);
    TSummaryModel *Summary() const { return FModel; }

    // Grouping by a column of the model; -1 for none.
    int GroupColumn() const { return FGroupColumn; }
    void SetGroupColumn(int column);
    // Sorting by a column of the model (-1: the dataset's order).
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int GroupCount() const { return GroupColumn() < 0 ? 0 : int(FGroups.size()); }
    // The footer of the whole table: the aggregate of the column over all rows.
    QString TotalText(int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;

signals:
    // The table's footer texts changed.
    void TotalsChanged();

private:
    struct TGroup {
        QString Text;           // the group row's text
        std::vector<int> Rows;  // model rows, in sort order
    };
    void Arrange();
    bool IsGroupRow(const QModelIndex &index) const;
    // The group of a child index (-1 for a top-level index).
    int GroupOf(const QModelIndex &index) const;

    TSummaryModel *FModel = nullptr;
    int FGroupColumn = -1;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    std::vector<TGroup> FGroups;  // one group holding every row when not grouped
    std::vector<std::pair<int, int>> FPlace;  // model row -> (group, position)
};
