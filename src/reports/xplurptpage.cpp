/*
 * Shows one stored PLU report in an item grid. ShowFile reads the file, decodes its status block
 * at offset 0, decodes the PLU records under that status and writes their texts from row 1.
 * SheetData and WriteItemSums read and write the same table model.
 */
#include "reports/xplurptpage.h"

#include "images/plurec.h"
#include "items/itemgrid.h"
#include "items/itemtables.h"
#include "reports/reportrecords.h"
#include "reports/reportsheets.h"

#include <QLabel>

TfrmXPLURpt::TfrmXPLURpt(TReportHost &host, QWidget *parent) : TReportForm(rpPLU, host, parent)
{
    PLUTable = new TItemTableModel(igPLU, this);
    PLUGrid = new TItemGrid(this);
    PLUGrid->setObjectName(QStringLiteral("PLUGrid"));
    PLUGrid->SetTable(PLUTable);
    PLUGrid->FitColumns();
    SetContent(PLUGrid);
}

void TfrmXPLURpt::ShowFile(const QString &path, const QString &label)
{
    lblFile->setText(label);
    const TWaitCursorScope wait;
    const TReportBuffer buf{ReadReportBytes(path), path};
    // An empty buffer returns before FStatus or the grid change, so the previous report stays
    // shown.
    if (buf.Size() == 0)
        return;
    const TEcrStatus status = DecodeEcrStatus(buf, 0);
    std::vector<QStringList> rows;
    rows.reserve(PLUCount);
    for (const TPLURec &rec : DecodePLUReport(buf, status))
        rows.push_back(PLURecToTexts(rec, status.Decimals, Codec()));
    FStatus = status;
    PLUTable->SetRows(1, std::move(rows));
}

std::optional<TSheetData> TfrmXPLURpt::SheetData() const 
{
    return ItemReportSheet(rpPLU, NumberedRows(*PLUTable), Codec().DecimalSeparator());
}

void TfrmXPLURpt::WriteItemSums(const TItemSums &sums)
{
    PLUTable->SetRows(1, sums.ValueRows());
}
