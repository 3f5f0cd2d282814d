#include "reports/xplurptpage.h"

#include "images/plurec.h"
#include "items/itemgrid.h"
#include "items/itemtables.h"
#include "reports/reportrecords.h"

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
    if (buf.Size() == 0)
        return;
    EcrStatus = DecodeEcrStatus(buf, 0);
    std::vector<QStringList> rows;
    rows.reserve(PLUCount);
    for (const TPLURec &rec : DecodePLUReport(buf, EcrStatus))
        rows.push_back(PLURecToTexts(rec, EcrStatus.Decimals, Codec()));
    PLUTable->SetRows(1, std::move(rows));
}

void TfrmXPLURpt::WriteItemSums(const TItemSums &sums)
{
    PLUTable->SetRows(1, sums.ValueRows());
}
