#pragma once
// The recycling report page: the stored recycling reports (catalogue
// "RECYRPT") in a grid of the 50 returnable packages. The page keeps the
// report it read (its status block and its entries); showing a report, or
// the sums of several (the last one's entries), hands the entries to the
// host, whose window puts them into the recycling table as a step of the
// undo history (the recycling editor then shows them, and a later Download
// sends them). Edits of the grid stay on screen; there is no Print.

#include "reports/reportform.h"

class TItemGrid;
class TRecyGridModel;

class TfrmRecyRpt : public TReportForm {
    Q_OBJECT
public:
    explicit TfrmRecyRpt(TReportHost &host, QWidget *parent = nullptr);

    TRecyGridModel *RecyModel;
    TItemGrid *RecyGrid;

    // The entries of the report read last (all empty before the first).
    const TRecyTable &Entries() const { return FEntries; }
    // The grid as it shows now (a report, the sums or the user's edits).
    std::optional<TSheetData> SheetData() const override;

protected:
    void ShowFile(const QString &path, const QString &label) override;
    void WriteItemSums(const TItemSums &sums) override;

private:
    TRecyTable FEntries{};
};
