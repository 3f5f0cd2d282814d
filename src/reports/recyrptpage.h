#pragma once
// The recycling report page: the stored recycling reports (catalogue
// "RECYRPT") in a grid of the 50 returnable packages. Showing a report
// takes its entries into the program's recycling table RecyTable (the
// recycling editor then shows them, and a later Download sends them) and
// its status block into the current status. Edits of the grid stay on
// screen; there is no Print.

#include "reports/reportform.h"

class TItemGrid;
class TRecyGridModel;

class TfrmRecyRpt : public TReportForm {
    Q_OBJECT
public:
    explicit TfrmRecyRpt(TReportHost &host, QWidget *parent = nullptr);

    TRecyGridModel *RecyModel;
    TItemGrid *RecyGrid;

protected:
    void ShowFile(const QString &path, const QString &label) override;
    void WriteItemSums(const TItemSums &sums) override;
};
