#pragma once
// The PLU report page: the stored PLU reports (catalogue "XPLURPT") in a
// grid of the 3000 PLUs with their sales counters. The file's own status
// block (price decimals, stock mode) governs its records; the page keeps it
// as the status of the report shown. Edits stay on screen; there is no Print.

#include "reports/reportform.h"

class TItemGrid;
class TItemTableModel;

class TfrmXPLURpt : public TReportForm {
    Q_OBJECT
public:
    explicit TfrmXPLURpt(TReportHost &host, QWidget *parent = nullptr);

    TItemTableModel *PLUTable;
    TItemGrid *PLUGrid;

    // The grid as it shows now (a report, the sums or the user's edits).
    std::optional<TSheetData> SheetData() const override;

protected:
    // Rows 1.. from the records of the file (3000 at most); rows beyond the
    // records read keep what they showed.
    void ShowFile(const QString &path, const QString &label) override;
    void WriteItemSums(const TItemSums &sums) override;
};
