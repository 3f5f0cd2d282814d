/*
 * Builds the "Recycling" dialog: a TItemGrid on a TRecyGridModel, with a hint label and OK and
 * Cancel below it. EditRecycling refills the model from RecyTable before each show and copies it
 * back only after OK, so Cancel simply drops the grid's texts. Creating the dialog resets
 * RecyTable to its defaults, so anything already held there is lost at that point.
 */
#include "items/recyform.h"

#include "base/dialoglook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRecyForm::TRecyForm(QChar separator, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecyForm"));
    SetDialogLook(this, true);
    setWindowTitle(tr("Recycling"));
    ResetRecyTable(separator);

    RecyModel = new TRecyGridModel(separator, this);
    RecyGrid = new TItemGrid(this);
    RecyGrid->setObjectName(QStringLiteral("RecyGrid"));
    // Each column's check rule depends on the run's decimal separator, so the lambda captures it
    // by value.
    RecyGrid->SetGridModel(RecyModel, [separator](int column) { return RecyColumnRule(column, separator); });
    RecyGrid->SetCheckOnFocusLoss(false);
    RecyGrid->SetEnterWrapColumn(1);
    RecyGrid->verticalHeader()->hide();  // no number column
    RecyGrid->verticalHeader()->setDefaultSectionSize(20);
    // The widths add up to 1032 pixels (60 + 134 + 198 + 4 × 160), and the dialog starts 40 wider
    // than that, at 1072.
    const int widths[TRecyGridModel::ColumnCount] = {60, 134, 198, 160, 160, 160, 160};
    int total = 0;
    for (int c = 0; c < TRecyGridModel::ColumnCount; ++c) {
        RecyGrid->setColumnWidth(c, widths[c]);
        total += widths[c];
    }

    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Neither button is auto-default, so Enter pressed in the grid stays with the grid instead of
    // closing the dialog.
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TRecyForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // What a refused cell accepts until it passes or gets its text back,
    // beside the buttons;
    HintLabel = new QLabel(this);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    connect(RecyGrid, &TItemGrid::RefusalExplained, HintLabel, &QLabel::setText);
    connect(RecyGrid, &TItemGrid::TypingStarted, HintLabel, &QLabel::clear);
    connect(RecyGrid, &TItemGrid::HintWithdrawn, HintLabel, &QLabel::clear);
    // and what a paste did
    connect(RecyGrid, &TItemGrid::ResultReady, HintLabel, &QLabel::setText);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HintLabel);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RecyGrid, 1);
    layout->addLayout(buttons);
    resize(total + 40, 560);
}

bool TRecyForm::EditRecycling()
{
    // Cleared first so that a Cancel reports no change.
    FTableChanged = false;
    RecyGrid->SetEditMode(false);
    RecyModel->FillFromRecyTable();
    RecyGrid->setCurrentIndex(RecyModel->index(0, 0));
    RecyGrid->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog reaches this write.
    FTableChanged = RecyModel->WriteToRecyTable();
    return true;
}

void TRecyForm::OKBtnClick()
{
    // A refused cursor cell keeps the dialog open with the cell back in edit mode, so the user can
    // correct it or restore its text.
    if (!RecyGrid->LeaveCell()) {
        RecyGrid->setFocus();
        RecyGrid->SetEditMode(true);
        return;
    }
    accept();
}
