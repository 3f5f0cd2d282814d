#include "transfer/downloaddlg.h"

#include "base/dialoglook.h"
#include "base/dialogbuttons.h"

#include "link/prompter.h"
#include "transfer/fleetfile.h"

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

TDownloadDlg::TDownloadDlg(QWidget *parent, TPrompter *prompter) : QDialog(parent), FPrompter(prompter)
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
        spin->setRange(1, PLUCount);  // four digits at most
        spin->setValue(value);
        return spin;
    };
    RangeBeginEdit = newSpin("RangeBeginEdit", 1);
    RangeEndEdit = newSpin("RangeEndEdit", PLUCount);
    range->addRow(tr("From:"), RangeBeginEdit);
    range->addRow(tr("To:"), RangeEndEdit);

    QDialogButtonBox *buttons = OkCancelButtons(this, OKBtn, CancelBtn);

    FleetFileEdit = new QLineEdit;
    FleetFileEdit->setObjectName(QStringLiteral("FleetFileEdit"));
    FleetFileEdit->setPlaceholderText(tr("this register"));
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
    layout->addLayout(fleet);
    layout->addWidget(buttons);
    PLURangeGroupBox->setVisible(false);
    NameFormLabels(this);
}

bool TDownloadDlg::Execute()
{
    FFilling = true;
    CheckListBox1->clear();
    for (const QString &name : DownloadItemNames.mid(0, ikParameters)) {
        auto *item = new QListWidgetItem(name, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FFilling = false;
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
    PLURangeGroupBox->setVisible(false);
    CheckListBox1->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    DownloadSelection.Clear();
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            DownloadSelection.Include(TItemKind(i));
    return true;
}

void TDownloadDlg::CheckListBox1ClickCheck(QListWidgetItem *item)
{
    if (FFilling)
        return;
    if (item->checkState() == Qt::Checked) {
        FFilling = true;
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (CheckListBox1->item(i) != item)
                CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
        FFilling = false;
    }
    const QListWidgetItem *plu = CheckListBox1->item(ikPLU);
    PLURangeGroupBox->setVisible(plu != nullptr && plu->checkState() == Qt::Checked);
}

bool TDownloadDlg::FormCloseQuery()
{
    const qint32 from = RangeBeginEdit->value();
    const qint32 to = RangeEndEdit->value();
    if (!ValidPLURange(from, to)) {
        const QString text = tr("Invalid PLU range");
        if (FPrompter)
            FPrompter->Information(text);
        else
            ShowMessageBox(this, QMessageBox::Information, windowTitle(), text);
        return false;
    }
    const QString fleetFile = FleetFileEdit ? FleetFileEdit->text().trimmed() : QString();
    if (!fleetFile.isEmpty()) {
        try {
            ReadFleetFile(fleetFile);
        } catch (const EFleetFileError &e) {
            if (FPrompter)
                FPrompter->Error(e.Message());
            else
                ShowMessageBox(this, QMessageBox::Critical, windowTitle(), e.Message());
            return false;
        }
    }
    RangeFrom = from;
    RangeTo = to;
    FleetFile = fleetFile;
    return true;
}

void TDownloadDlg::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

void TDownloadDlg::FleetBtnClick()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Fleet file"), FleetFileEdit->text(),
                                                      tr("Fleet files (*.ini);;All files (*)"));
    if (!file.isEmpty())
        FleetFileEdit->setText(file);
}

void TDownloadDlg::DropFleetChoice()
{
    delete FleetFileEdit;
    delete FleetBtn;
    FleetFileEdit = nullptr;
    FleetBtn = nullptr;
}
