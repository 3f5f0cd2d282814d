/*
 * Builds and runs the modal "Download data" dialog: a checkable list of item kinds (at most one
 * ticked), a PLU range group shown only while PLU is ticked, and optional Preview, Verify and
 * fleet file controls. Execute refills the list unticked on every run. OK passes through done,
 * which calls FormCloseQuery to check the range and fleet file and keeps the dialog open on any
 * error, reported through Tell. RangeFrom, RangeTo and FleetFile are stored only after those
 * checks pass, and Execute then turns the ticked rows into Selection. FFilling stops check changes
 * made by the code from re-entering the itemChanged handler.
 */
#include "transfer/downloaddlg.h"
#include "transfer/transfertexts.h"

#include "base/dialoglook.h"
#include "base/dialogbuttons.h"

#include "link/prompter.h"
#include "transfer/fleetfile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TDownloadDlg::TDownloadDlg(const TRunContext &context, QWidget *parent, TPrompter *prompter)
    : QDialog(parent), FContext(context), FPrompter(prompter)
{
    setObjectName(QStringLiteral("DownloadDlg"));
    SetDialogLook(this);
    setWindowTitle(tr("Download data"));

    CheckListBox1 = new QListWidget;
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TDownloadDlg::CheckListBox1ClickCheck);

    PLURangeGroupBox = new QGroupBox(tr("PLU range"));
    PLURangeGroupBox->setObjectName(QStringLiteral("PLURangeGroupBox"));
    auto *range = new QFormLayout(PLURangeGroupBox);
    auto newSpin = [](const char *name, int value) {
        auto *spin = new QSpinBox;
        spin->setObjectName(QString::fromLatin1(name));
        // ValidPLURange still has to reject a From above To, which the two spins cannot prevent on
        // their own.
        spin->setRange(1, PLUCount);  // four digits at most
        spin->setValue(value);
        return spin;
    };
    RangeBeginEdit = newSpin("RangeBeginEdit", 1);
    // Execute never resets the spins, so the range typed in one run is shown again in the next.
    RangeEndEdit = newSpin("RangeEndEdit", PLUCount);
    range->addRow(tr("From:"), RangeBeginEdit);
    range->addRow(tr("To:"), RangeEndEdit);

    QDialogButtonBox *buttons = OkCancelButtons(this, OKBtn, CancelBtn);
    PreviewBtn = buttons->addButton(tr("Preview changes"), QDialogButtonBox::ActionRole);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    PreviewBtn->setAutoDefault(false);
    connect(PreviewBtn, &QPushButton::clicked, this, &TDownloadDlg::PreviewBtnClick);
    VerifyCheckBox = new QCheckBox(tr("Verify after writing"));
    VerifyCheckBox->setObjectName(QStringLiteral("VerifyCheckBox"));

    FleetFileEdit = new QLineEdit;
    FleetFileEdit->setObjectName(QStringLiteral("FleetFileEdit"));
    FleetFileEdit->setPlaceholderText(TransferTexts.ThisRegister);
    FleetBtn = new QPushButton(tr("Fleet file..."));
    FleetBtn->setObjectName(QStringLiteral("FleetBtn"));
    connect(FleetBtn, &QPushButton::clicked, this, &TDownloadDlg::FleetBtnClick);
    auto *fleet = new QHBoxLayout;
    fleet->addWidget(FleetFileEdit, 1);
    fleet->addWidget(FleetBtn);

    auto *top = new QHBoxLayout;
    top->addWidget(CheckListBox1);
    top->addWidget(PLURangeGroupBox, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(VerifyCheckBox);
    layout->addLayout(fleet);
    layout->addWidget(buttons);
    // Hidden until CheckListBox1ClickCheck sees the PLU row ticked; Execute hides it again because
    // it unticks every row.
    PLURangeGroupBox->setVisible(false);
    NameFormLabels(this);
}

bool TDownloadDlg::Execute()
{
    // Adding rows and setting their check state can emit itemChanged; FFilling makes
    // CheckListBox1ClickCheck ignore those signals.
    FFilling = true;
    CheckListBox1->clear();
    // ikParameters is 3, so only the first three names become rows and the parameter block never
    // appears; row i stands for TItemKind i, which the Selection loop below relies on.
    for (const QString &name : DownloadItemNames.mid(0, ikParameters)) {
        auto *item = new QListWidgetItem(name, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FFilling = false;
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
    PLURangeGroupBox->setVisible(false);
    if (PreviewBtn)
        PreviewBtn->setVisible(bool(OnPreview));
    if (FleetFileEdit)  // the language file is read after the dialog was made
        FleetFileEdit->setPlaceholderText(TransferTexts.ThisRegister);
    CheckListBox1->setFocus();
    // Cancel returns here without touching Selection, RangeFrom, RangeTo or FleetFile.
    if (exec() != QDialog::Accepted)
        return false;
    // OK with nothing ticked leaves Selection empty and still returns true.
    Selection.Clear();
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            Selection.Include(TItemKind(i));
    return true;
}

void TDownloadDlg::CheckListBox1ClickCheck(QListWidgetItem *item)
{
    if (FFilling)
        return;
    // Ticking a row unticks every other row, under FFilling so those changes do not come back
    // here; unticking a row only updates the range group.
    if (item->checkState() == Qt::Checked) {
        FFilling = true;
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (CheckListBox1->item(i) != item)
                CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
        FFilling = false;
    }
    // item returns nullptr when the list has no PLU row, hence the check.
    const QListWidgetItem *plu = CheckListBox1->item(ikPLU);
    PLURangeGroupBox->setVisible(plu != nullptr && plu->checkState() == Qt::Checked);
}

void TDownloadDlg::Tell(QMessageBox::Icon icon, const QString &text)
{
    if (!FPrompter)
        ShowMessageBox(this, icon, windowTitle(), text);
    else if (icon == QMessageBox::Critical)
        FPrompter->Error(text);
    else
        FPrompter->Information(text);
}

bool TDownloadDlg::ReadRange(qint32 &from, qint32 &to)
{
    from = RangeBeginEdit->value();
    to = RangeEndEdit->value();
    // For example 1..3000 and 5..5 pass, while 20..5 fails and shows InvalidRange.
    if (ValidPLURange(from, to))
        return true;
    Tell(QMessageBox::Information, TransferTexts.InvalidRange);
    return false;
}

bool TDownloadDlg::FormCloseQuery()
{
    qint32 from = 1, to = 1;
    if (!ReadRange(from, to))
        return false;
    // An empty or whitespace-only text means the register on the settings' port, and no file is
    // read.
    const QString fleetFile = FleetFileEdit ? FleetFileEdit->text().trimmed() : QString();
    if (!fleetFile.isEmpty()) {
        try {
            // The file is read here only to catch its errors before closing; an EFleetFileError
            // keeps the dialog open and shows its message as a critical error.
            ReadFleetFile(fleetFile, FContext);
        } catch (const EFleetFileError &e) {
            Tell(QMessageBox::Critical, e.Message());
            return false;
        }
    }
    // Stored only after both checks pass, so a rejected OK leaves the previously accepted values
    // in place.
    RangeFrom = from;
    RangeTo = to;
    FleetFile = fleetFile;
    return true;
}

void TDownloadDlg::done(int result)
{
    // Only OK is checked; Cancel, Escape or the close button close the dialog at once.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

// False once DropDownloadChoices has deleted the box.
bool TDownloadDlg::Verify() const { return VerifyCheckBox && VerifyCheckBox->isChecked(); }

void TDownloadDlg::PreviewBtnClick()
{
    // Takes the last ticked row, which is the only one because CheckListBox1ClickCheck allows a
    // single tick.
    int ticked = -1;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked = i;
    if (ticked < 0) {
        Tell(QMessageBox::Information, TransferTexts.TickToPreview);
        return;
    }
    qint32 from = 1, to = 1;
    // A bad range is reported by ReadRange; without OnPreview nothing happens, and the button is
    // hidden in that case anyway.
    if (!ReadRange(from, to) || !OnPreview)
        return;
    OnPreview(TItemKind(ticked), from, to);
}

void TDownloadDlg::FleetBtnClick()
{
    // The current text seeds the file dialog; cancelling it returns an empty name and leaves the
    // edit unchanged.
    const QString file = QFileDialog::getOpenFileName(this, TransferTexts.FleetFileTitle, FleetFileEdit->text(),
                                                      TransferTexts.FleetFileFilter);
    if (!file.isEmpty())
        FleetFileEdit->setText(file);
}

void TDownloadDlg::DropDownloadChoices()
{
    // Deleting the widgets removes them from their layouts; the nulled pointers make Execute,
    // FormCloseQuery and Verify skip them.
    delete PreviewBtn;
    delete VerifyCheckBox;
    PreviewBtn = nullptr;
    VerifyCheckBox = nullptr;
    delete FleetFileEdit;
    delete FleetBtn;
    FleetFileEdit = nullptr;
    FleetBtn = nullptr;
}
