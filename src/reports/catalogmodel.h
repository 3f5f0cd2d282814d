#pragma once
// A report catalogue as a table model for the report pages' lists: the
// columns RECV_ID and RECV_FILE, titled from the language texts. The path
// can be edited in place; each edit writes the catalogue file at once (an
// edit that cannot be written is taken back and SaveFailed says why).

#include "reports/reportcatalog.h"

#include <QAbstractTableModel>

class TCatalogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColRecvId, ColRecvFile, ColumnCount };

    explicit TCatalogModel(TReportCatalog &catalog, QObject *parent = nullptr);

    TReportCatalog &Catalog() const { return FCatalog; }
    // The catalogue changed behind the model (a fetch, a Delete): show it again.
    void Reload();
    // Deletes the row shown at that model row (the report file stays);
    // throws EFileError when the catalogue cannot be written.
    void DeleteRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void SaveFailed(const QString &message);

private:
    TReportCatalog &FCatalog;
};
