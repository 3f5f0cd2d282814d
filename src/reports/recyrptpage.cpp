/*
 * Builds the recycling report page, a seven-column grid over a TRecyGridModel. The grid is filled
 * either from one report file or from summed reports. Both paths replace FEntries and pass them to
 * the host through RecyclingReportRead. SheetData reads the model's cells back for export, so it
 * gives whatever the grid holds at that moment.
 */
#include "reports/recyrptpage.h"

#include "items/gridrules.h"
#include "items/itemgrid.h"
#include "items/recymodel.h"
#include "reports/reportrecords.h"
#include "reports/reportsheets.h"

#include <QLabel>

TfrmRecyRpt::TfrmRecyRpt(TReportHost &host, QWidget *parent) : TReportForm(rpRecycling, host, parent)
{
    // The separator is read once here. The column rule lambda captures it by value, and the model
    // is built with it.
    const QChar separator = Codec().DecimalSeparator();
    RecyModel = new TRecyGridModel(separator, this);
    RecyGrid = new TItemGrid(this);
    RecyGrid->setObjectName(QStringLiteral("RecyGrid"));
    RecyGrid->SetGridModel(RecyModel, [separator](int column) { return RecyColumnRule(column, separator); });
    RecyGrid->SetCheckOnFocusLoss(false);
    RecyGrid->verticalHeader()->hide();  // no fixed column: row 0 is the only title
    RecyGrid->verticalHeader()->setDefaultSectionSize(20);
    RecyGrid->horizontalHeader()->setFixedHeight(20);
    const int widths[TRecyGridModel::ColumnCount] = {60, 134, 198, 160, 160, 160, 160};
    for (int c = 0; c < TRecyGridModel::ColumnCount; ++c)
        RecyGrid->setColumnWidth(c, widths[c]);
    SetContent(RecyGrid);
}

void TfrmRecyRpt::ShowFile(const QString &path, const QString &label)
{
    lblFile->setText(label);
    const TWaitCursorScope wait;
    const QByteArray head = ReadReportBytes(path, 0, ReportStatusSize);
    // An empty head returns early. The label already names the new file, but the grid, entries and
    // status still hold the previous report.
    if (head.isEmpty())
        return;
    const TReportBuffer buf{head + ReadReportBytes(path, ReportStatusSize, RecyMemorySize), path};
    // The status block is decoded from offset 0 of the buffer, and its values then steer the
    // recycling decode.
    const TEcrStatus status = DecodeEcrStatus(buf, 0);
    FEntries = DecodeRecyReport(buf, status, Codec());
    FStatus = status;
    RecyModel->Fill(FEntries);
    FHost.RecyclingReportRead(FEntries);
}

void TfrmRecyRpt::WriteItemSums(const TItemSums &sums)
{
    // the summed rows; the last report's own entries go to the host as
    // Show hands them
    RecyModel->Fill(sums.Recys);
    FEntries = sums.LastRecys;
    FHost.RecyclingReportRead(FEntries);
}

std::optional<TSheetData> TfrmRecyRpt::SheetData() const
{
    QList<QStringList> rows;
    // Rows 1 to RecyCount are taken because row 0 is the grid's title row. Each row's cells are
    // read from column 0 to ColumnCount - 1.
    for (int n = 1; n <= RecyCount; ++n) {
        QStringList cells;
        for (int c = 0; c < TRecyGridModel::ColumnCount; ++c)
            cells << RecyModel->Cell(c, n);
        rows << cells;
    }
    return ItemReportSheet(rpRecycling, rows, Codec().DecimalSeparator());
}
