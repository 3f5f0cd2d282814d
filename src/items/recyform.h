#pragma once
// The recycling table editor "Recycling": a modal dialog with the grid of the
// 50 returnable packages above OK and Cancel. The grid is filled from
// RecyTable each time; OK writes it back, Cancel leaves RecyTable unchanged.

#include "items/itemgrid.h"
#include "items/recymodel.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TRecyForm : public QDialog {
    Q_OBJECT
public:
    // Creating the editor sets RecyTable to its defaults.
    // separator: the decimal separator of the run (prices and totals).
    explicit TRecyForm(QChar separator, QWidget *parent = nullptr);

    // Fills the grid from RecyTable, shows the dialog modally and, on OK,
    // writes the grid back into RecyTable. Returns whether OK closed it.
    bool EditRecycling();
    // Whether the last OK changed RecyTable.
    bool TableChanged() const { return FTableChanged; }

    TRecyGridModel *RecyModel;
    TItemGrid *RecyGrid;
    QPushButton *OKBtn;
    QLabel *HintLabel;  // what a refused cell accepts
    QPushButton *CancelBtn;

    // OK: the cursor cell must pass its check first.
    void OKBtnClick();

private:
    bool FTableChanged = false;
};
