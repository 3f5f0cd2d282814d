/*
 * Puts the summary model's rows into view order. Arrange sorts model row numbers, splits them into
 * FGroups (a single group when ungrouped) and fills FPlace, the inverse map from model row to
 * group and position. Proxy indexes carry the tree in internalId: 0 for a top-level index and g +
 * 1 for a child of group g. Each group's children end with one footer row at position Rows.size().
 * The model changes only by resets, so the proxy wraps each one in its own reset and rearranges in
 * between; sorting and grouping also reset it.
 */
#include "reports/summaryproxy.h"

#include <algorithm>
#include <numeric>

namespace {

// Orders two sort keys: numbers as numbers, texts as texts.
int CompareKeys(const QVariant &a, const QVariant &b)
{
    // Keys compare as numbers only when both are qint64. Any other pair compares as text with
    // QString::compare, so for example "10" orders before "9".
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return a.toString().compare(b.toString());
}

}  // namespace

TSummaryProxy::TSummaryProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void TSummaryProxy::SetSummary(TSummaryModel *model)
{
    beginResetModel();
    // Only the old model's connections to this proxy are dropped.
    if (FModel)
        disconnect(FModel, nullptr, this, nullptr);
    FModel = model;
    QAbstractProxyModel::setSourceModel(model);
    // Sort and group columns are cleared because they name columns of the previous model.
    FGroupColumn = -1;
    FSortColumn = -1;
    if (model) {
        // the summary model changes by resets only (dxShowSelect filled at once)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            Arrange();
            endResetModel();
            emit TotalsChanged();
        });
        // Proxy columns match the model's columns one to one, so header changes pass straight
        // through.
        connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        connect(model, &TSummaryModel::AggregatesChanged, this, [this] {
            // the group footers' texts and the table's footer
            if (FGroupColumn >= 0)
                for (int g = 0; g < int(FGroups.size()); ++g) {
                    const QModelIndex group = index(g, 0);
                    // A group's footer is the child just after its rows, at row Rows.size() under
                    // the group row; every one of its columns is marked changed.
                    const int footer = int(FGroups[size_t(g)].Rows.size());
                    emit dataChanged(index(footer, 0, group), index(footer, columnCount() - 1, group));
                }
            emit TotalsChanged();
        });
    }
    Arrange();
    endResetModel();
}

void TSummaryProxy::SetGroupColumn(int column)
{
    // -1 ungroups. Out-of-range columns and the current column leave the proxy untouched, with no
    // reset.
    if (!FModel || column < -1 || column >= FModel->columnCount())
        return;
    if (column == FGroupColumn)
        return;
    beginResetModel();
    FGroupColumn = column;
    Arrange();
    endResetModel();
}

void TSummaryProxy::sort(int column, Qt::SortOrder order)
{
    // Unlike SetGroupColumn, the same column and order still reset and rearrange; -1 leaves the
    // rows in model order.
    if (!FModel || column < -1 || column >= FModel->columnCount())
        return;
    beginResetModel();
    FSortColumn = column;
    FSortOrder = order;
    Arrange();
    endResetModel();
}

void TSummaryProxy::Arrange()
{
    FGroups.clear();
    FPlace.clear();
    if (!FModel)
        return;
    const int n = FModel->rowCount();
    std::vector<int> order(static_cast<size_t>(n));
    // order starts as model rows 0..n-1, which is also the final order when nothing is sorted.
    std::iota(order.begin(), order.end(), 0);
    std::vector<QVariant> sortKeys, groupKeys;
    const auto keysOf = [this, n](int column) {
        std::vector<QVariant> keys;
        keys.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            keys.push_back(FModel->data(FModel->index(r, column), SummarySortRole));
        return keys;
    };
    if (FSortColumn >= 0) {
        sortKeys = keysOf(FSortColumn);
        const bool descending = FSortOrder == Qt::DescendingOrder;
        // stable_sort keeps equal keys in model order. Descending flips the test instead of
        // reversing the list, so ties stay in model order in both directions.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = CompareKeys(sortKeys[size_t(a)], sortKeys[size_t(b)]);
            return descending ? c > 0 : c < 0;
        });
    }
    if (FGroupColumn < 0) {
        FGroups.push_back(TGroup{QString(), std::move(order)});
    } else {
        // groups in the order of their values, descending when the rows are
        // sorted that way by the grouped column; rows keep their order within
        groupKeys = keysOf(FGroupColumn);
        const bool descending = FSortColumn == FGroupColumn && FSortOrder == Qt::DescendingOrder;
        // A second stable sort by the group key keeps the first pass's order within each key.
        // Example: sorted by amount ascending and grouped by date, the groups come in ascending
        // date order, and each group's rows in ascending amount.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = CompareKeys(groupKeys[size_t(a)], groupKeys[size_t(b)]);
            return descending ? c > 0 : c < 0;
        });
        // Each group row reads as the column title, " : " and the display text of the group's
        // first row, so a currency key shows formatted.
        const QString label = FModel->headerData(FGroupColumn, Qt::Horizontal).toString();
        for (int r : order) {
            // After the sort, rows with equal keys are adjacent, so comparing with the first row
            // of the last group is enough to decide when a new group starts.
            if (FGroups.empty() || CompareKeys(groupKeys[size_t(FGroups.back().Rows.front())], groupKeys[size_t(r)]) != 0)
                FGroups.push_back(TGroup{label + QStringLiteral(" : ") +
                                             FModel->data(FModel->index(r, FGroupColumn)).toString(),
                                         {}});
            FGroups.back().Rows.push_back(r);
        }
    }
    // FPlace is filled from FGroups so that mapFromSource is a direct lookup; -1 marks a row
    // placed in no group.
    FPlace.assign(size_t(n), {-1, -1});
    for (int g = 0; g < int(FGroups.size()); ++g)
        for (int p = 0; p < int(FGroups[size_t(g)].Rows.size()); ++p)
            FPlace[size_t(FGroups[size_t(g)].Rows[size_t(p)])] = {g, p};
}

QString TSummaryProxy::TotalText(int column) const
{
    if (!FModel)
        return QString();
    // The total runs over every model row in model order, since no aggregate depends on order.
    std::vector<int> all(size_t(FModel->rowCount()));
    std::iota(all.begin(), all.end(), 0);
    return FModel->AggregateText(column, all);
}

bool TSummaryProxy::IsGroupRow(const QModelIndex &index) const
{
    // Ungrouped, top-level indexes are data rows; internalId 0 means a group row only while
    // grouped.
    return index.isValid() && FGroupColumn >= 0 && index.internalId() == 0;
}

int TSummaryProxy::GroupOf(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) - 1 : -1;
}

QModelIndex TSummaryProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    // rowCount(parent) bounds row, so a footer position gives a valid index and anything past it
    // gives an invalid one.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex TSummaryProxy::parent(const QModelIndex &child) const
{
    const int g = GroupOf(child);
    // A child's parent is its group row in column 0, the only column that has children.
    return g >= 0 ? createIndex(g, 0, quintptr(0)) : QModelIndex();
}

QModelIndex TSummaryProxy::sibling(int row, int column, const QModelIndex &idx) const
{
    // Built through index and parent, so footer rows, which map to no model row, still get
    // siblings with the right group.
    return index(row, column, parent(idx));
}

int TSummaryProxy::rowCount(const QModelIndex &parent) const
{
    if (!FModel)
        return 0;
    if (!parent.isValid())
        return FGroupColumn >= 0 ? int(FGroups.size()) : int(FGroups.empty() ? 0 : FGroups.front().Rows.size());
    if (IsGroupRow(parent) && parent.column() == 0)
        return int(FGroups[size_t(parent.row())].Rows.size()) + 1;  // the rows and the footer
    return 0;
}

int TSummaryProxy::columnCount(const QModelIndex &) const { return FModel ? FModel->columnCount() : 0; }

bool TSummaryProxy::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QModelIndex TSummaryProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!FModel || !proxyIndex.isValid() || IsGroupRow(proxyIndex))
        return QModelIndex();
    // Ungrouped, every index is a top-level data row of group 0.
    const int g = FGroupColumn >= 0 ? GroupOf(proxyIndex) : 0;
    if (g < 0 || g >= int(FGroups.size()))
        return QModelIndex();
    const std::vector<int> &rows = FGroups[size_t(g)].Rows;
    if (proxyIndex.row() >= int(rows.size()))
        return QModelIndex();  // the group footer
    return FModel->index(rows[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex TSummaryProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!FModel || !sourceIndex.isValid() || sourceIndex.row() >= int(FPlace.size()))
        return QModelIndex();
    const auto [g, p] = FPlace[size_t(sourceIndex.row())];
    if (g < 0)
        return QModelIndex();
    // Grouped, the model row becomes a child of group g with internalId g + 1; ungrouped, it is a
    // top-level row at its sort position.
    return FGroupColumn >= 0 ? createIndex(p, sourceIndex.column(), quintptr(g + 1))
                             : createIndex(p, sourceIndex.column(), quintptr(0));
}

QVariant TSummaryProxy::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (IsGroupRow(index)) {
        if (role == SummaryRowKindRole)
            return srGroup;
        // Group rows carry text only in column 0; the view spans that cell across all columns.
        if (role == Qt::DisplayRole && index.column() == 0)
            return FGroups[size_t(index.row())].Text;
        return QVariant();
    }
    const QModelIndex source = mapToSource(index);
    if (source.isValid())
        return role == SummaryRowKindRole ? QVariant(srData) : source.data(role);
    // a group footer
    switch (role) {
    case SummaryRowKindRole: return srGroupFooter;
    // The footer aggregates exactly the group's model rows, using the column kinds set on the
    // model.
    case Qt::DisplayRole: return FModel->AggregateText(index.column(), FGroups[size_t(GroupOf(index))].Rows);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default: return QVariant();
    }
}

QVariant TSummaryProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // the columns are the model's; rows have no titles (a group row maps to no model row)
    if (!FModel || orientation != Qt::Horizontal)
        return QVariant();
    return FModel->headerData(section, orientation, role);
}

Qt::ItemFlags TSummaryProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex source = mapToSource(index);
    // Group rows and footers are enabled but not selectable, so a row selection covers report rows
    // only.
    return source.isValid() ? source.flags() : Qt::ItemIsEnabled;
}
