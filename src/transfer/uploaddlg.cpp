/*
 * Reuses the download dialog for "Upload data". It swaps the list's tick handler for one that only
 * shows or hides the PLU range, and it turns a confirmed dialog into a set of item kinds.
 * UploadItemClick runs the dialog inside RunCommand and then one UploadData exchange, and it shows
 * either the summary or the failure line.
 */
#include "transfer/uploaddlg.h"

#include "items/itemtables.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"
#include "transfer/upload.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>

TUploadDlg::TUploadDlg(const TRunContext &context, QWidget *parent, TPrompter *prompter)
    : TDownloadDlg(context, parent, prompter)
{
    setObjectName(QStringLiteral("UploadDlg"));
    setWindowTitle(tr("Upload data"));
    // Ticks do not exclude each other here.
    disconnect(CheckListBox1, &QListWidget::itemChanged, this, nullptr);
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1ClickCheck(); });
    // An upload reads one register and writes nothing to it.
    DropDownloadChoices();
}

bool TUploadDlg::Execute()
{
    {
        // The blocker keeps the refill from firing one itemChanged per item. The range's
        // visibility is set once afterwards, at 391.
        const QSignalBlocker blocker(CheckListBox1);
        CheckListBox1->clear();
        // Row i must stand for TItemKind(i), as the loop below relies on; the names are those of
        // the kinds before ikParameters.
        for (const QString &name : UploadItemNames.mid(0, ikParameters)) {
            auto *item = new QListWidgetItem(name, CheckListBox1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    CheckListBox1->setCurrentRow(0);
    CheckListBox1ClickCheck();
    CheckListBox1->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Selection is cleared only after OK, so Cancel keeps the previous selection.
    Selection.Clear();
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            Selection.Include(TItemKind(i));
    return true;
}

void TUploadDlg::CheckListBox1ClickCheck()
{
    const QListWidgetItem *plu = CheckListBox1->item(ikPLU);
    // item() returns null for an empty list, and the range is then hidden.
    PLURangeGroupBox->setVisible(plu != nullptr && plu->checkState() == Qt::Checked);
}

void UploadItemClick(const TCommandHost &host, TUploadDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
        if (!dlg.Execute())
            return;
        QString failure;
        if (UploadData(*host.Link, *host.Progress, dlg.Selection, dlg.RangeFrom, dlg.RangeTo,
                       TUploadTarget{*host.PLUTable, *host.DeptTable, RecyTable}, &failure)
            == erDone)
            host.ShowResult(UploadSummary(dlg.Selection, dlg.RangeFrom, dlg.RangeTo));
        else
            host.ShowResult(failure);
    });
}

void ConnectUploadCommands(const TCommandHost &host, QAction *uploadItem, TUploadDlg &dlg)
{
    host.Connect(uploadItem, [&host, &dlg] { UploadItemClick(host, dlg); });
}
