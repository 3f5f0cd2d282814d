#pragma once
// A report catalogue as a table model for the report pages' lists: one row
// a fetched report, the columns
//   RECV_ID | date and time the file was fetched (from its name
//   "PREFIX_yymmdd_hhmmss.hex") | the register's report number and date
//   (from the file's status block) | the file's name (RECV_FILE)
// titled from the language texts. The whole path is each cell's tooltip and
// the file column's edit text. The path can be edited in place; each edit
// writes the catalogue file at once (an edit that cannot be written is
// taken back and SaveFailed says why).
//
// Qt::EditRole gives values that sort as the user expects (numbers, dates,
// times); the status block of each file is read once and kept until Reload.

#include "reports/reportcatalog.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QTime>

class TCatalogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColRecvId, ColDate, ColTime, ColReportNo, ColReportDate, ColRecvFile, ColumnCount };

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
    // What the file's status block says; invalid/0 when it cannot be read.
    struct TStatusInfo {
        qint32 ReportNo = -1;
        QString ReportDate;  // DD-MM-20YY
    };
    const TStatusInfo &StatusOf(const QString &path) const;

    TReportCatalog &FCatalog;
    mutable QHash<QString, TStatusInfo> FStatus;
};

// The moment a report file was fetched, from its name
// ("upXRpt_240315_090507.hex" gives 15-03-2024 09:05:07); invalid when the
// name carries none.
QDateTime FetchTimeOfFile(const QString &path);
