/*
 * Builds the read-only window that lists a download's field changes, and fills it from a change
 * list. The constructor lays out a four-column table, a count label and a Close button. SetChanges
 * can be called again on the same dialog: it sets the row count from the list, puts one row per
 * change into the table, sizes the columns and gives the table the keyboard.
 */
#include "transfer/changesdlg.h"

#include "base/runcontext.h"

#include "base/dialoglook.h"
#include "transfer/downloadchanges.h"
#include "transfer/transfertexts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TChangesDlg::TChangesDlg(const TRunContext &context, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangesDlg"));
    SetListDialogLook(this, QStringLiteral("ChangesDlg"), context.SettingsFile());
    // The table starts with no rows and four columns, in the header order set below; SetChanges
    // sets the row count.
    ChangesTable = new QTableWidget(0, 4);
    ChangesTable->setObjectName(QStringLiteral("ChangesTable"));
    ChangesTable->setHorizontalHeaderLabels({TransferTexts.ItemHead, TransferTexts.FieldHead,
                                             TransferTexts.RegisterValueHead, TransferTexts.NewValueHead});
    ChangesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChangesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChangesTable->verticalHeader()->setVisible(false);
    ChangesTable->setWordWrap(false);  // a value on one line, whole
    // Word wrap is off and each row holds one line of text, so the row height is the font height
    // plus a small margin.
    ChangesTable->verticalHeader()->setDefaultSectionSize(ChangesTable->fontMetrics().height() + 8);
    ChangesTable->horizontalHeader()->setStretchLastSection(true);
    CountLabel = new QLabel;
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    // The box holds only a Close button, and its rejected signal goes to reject, so Close and
    // Escape end the dialog the same way.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    CloseBtn = buttons->button(QDialogButtonBox::Close);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setText(TransferTexts.CloseButton);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ChangesTable);
    layout->addWidget(CountLabel);
    layout->addWidget(buttons);
}

void TChangesDlg::SetChanges(const QString &caption, const TChangeList &list, const QString &countLine)
{
    setWindowTitle(caption);
    // The table is sized before it is filled so that setItem can reach every row; rows left over
    // from an earlier call beyond this count are dropped.
    ChangesTable->setRowCount(int(list.Changes.size()));
    int row = 0;
    for (const TFieldChange &c : list.Changes) {
        // The cells follow the header order: the item text built from the kind and number, the
        // field, the register's value, then the new value.
        const QStringList cells = {ChangeItemText(c.Kind, c.No), c.Field, c.Register, c.New};
        for (int col = 0; col < cells.size(); ++col)
            ChangesTable->setItem(row, col, new QTableWidgetItem(cells[col]));
        ++row;
    }
    ChangesTable->resizeColumnsToContents();
    // With an empty list no cell is made current, and the focus still goes to the empty table.
    if (row > 0)
        ChangesTable->setCurrentCell(0, 0);
    ChangesTable->setFocus();
    CountLabel->setText(countLine);
}
