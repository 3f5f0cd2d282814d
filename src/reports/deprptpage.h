#pragma once
// The department report page: the stored department reports (catalogue
// "DEPRPT") in a grid of the 8 departments with their sales counters. The
// page keeps the file's status block as the status of the report shown.
// Edits stay on screen; there is no Print.

#include "reports/reportform.h"

class TItemGrid;
class TItemTableModel;

class TfrmDepRpt : public TReportForm {
    Q_OBJECT
public:
    explicit TfrmDepRpt(TReportHost &host, QWidget *parent = nullptr);

    TItemTableModel *DeptmentTable;
    TItemGrid *DeptmentGrid;

    // The grid as it shows now (a report, the sums or the user's edits).
    std::optional<TSheetData> SheetData() const override;

protected:
    // Up to 512 bytes of the file; departments past its end read as zeros.
    // An empty file changes nothing.
    void ShowFile(const QString &path, const QString &label) override;
    void WriteItemSums(const TItemSums &sums) override;
};
