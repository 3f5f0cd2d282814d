#include "reports/catalogmodel.h"

#include "base/errors.h"
#include "reports/reporttexts.h"

TCatalogModel::TCatalogModel(TReportCatalog &catalog, QObject *parent)
    : QAbstractTableModel(parent), FCatalog(catalog)
{
}

void TCatalogModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void TCatalogModel::DeleteRow(int row)
{
    if (row < 0 || row >= FCatalog.Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    try {
        FCatalog.Delete(row);
    } catch (...) {
        endRemoveRows();
        Reload();  // the row is back
        throw;
    }
    endRemoveRows();
}

int TCatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FCatalog.Count();
}

int TCatalogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TCatalogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TCatalogRow &row = FCatalog.Row(index.row());
    if (index.column() == ColRecvId)
        return row.RecvId;
    return row.RecvFile;
}

QVariant TCatalogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColRecvId: return ReportTexts.sRECV_ID;
    case ColRecvFile: return ReportTexts.sRECV_FILE;
    default: return QVariant();
    }
}

Qt::ItemFlags TCatalogModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == ColRecvFile)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TCatalogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() != ColRecvFile)
        return false;
    const QString path = value.toString();
    if (path.contains(QLatin1Char('\t')) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        emit SaveFailed(QStringLiteral("A file name cannot hold a TAB or a line break."));
        return false;
    }
    if (path == FCatalog.Row(index.row()).RecvFile)
        return true;
    try {
        FCatalog.SetFile(index.row(), path);
    } catch (const EAppError &e) {
        emit SaveFailed(e.Message());
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}
