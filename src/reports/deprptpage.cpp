/*
 * Shows one department report in an item grid. ShowFile reads the file, decodes its status block
 * and its department records into rows of text using the status's decimals and the page's codec,
 * and then replaces the grid's rows. The sums and the sheet export read and write the same table
 * model.
 */
#include "reports/deprptpage.h"

#include "images/deptrec.h"
#include "items/itemgrid.h"
#include "items/itemtables.h"
#include "reports/reportrecords.h"
#include "reports/reportsheets.h"

#include <QLabel>

TfrmDepRpt::TfrmDepRpt(TReportHost &host, QWidget *parent) : TReportForm(rpDepartment, host, parent)
{
    DeptmentTable = new TItemTableModel(igDepartment, this);
    DeptmentGrid = new TItemGrid(this);
    DeptmentGrid->setObjectName(QStringLiteral("DeptmentGrid"));
    DeptmentGrid->SetTable(DeptmentTable);
    DeptmentGrid->FitColumns();
    DeptmentGrid->verticalHeader()->setDefaultSectionSize(24);
    DeptmentGrid->horizontalHeader()->setFixedHeight(24);
    SetContent(DeptmentGrid);
}

void TfrmDepRpt::ShowFile(const QString &path, const QString &label)
{
    const TReportBuffer buf{ReadReportBytes(path, 0, DeptReportSize), path};
    // An empty read returns before the label, status or rows change.
    if (buf.Size() == 0)
        return;
    lblFile->setText(label);
    const TEcrStatus status = DecodeEcrStatus(buf, 0);
    std::vector<QStringList> rows;
    for (const TDeptRec &rec : DecodeDeptReport(buf))
        rows.push_back(DeptRecToTexts(rec, status.Decimals, Codec()));
    // Kept only after every record has been converted.
    FStatus = status;
    DeptmentTable->SetRows(1, std::move(rows));
}

std::optional<TSheetData> TfrmDepRpt::SheetData() const
{
    return ItemReportSheet(rpDepartment, NumberedRows(*DeptmentTable), Codec().DecimalSeparator());
}

void TfrmDepRpt::WriteItemSums(const TItemSums &sums)
{
    DeptmentTable->SetRows(1, sums.ValueRows());
}
