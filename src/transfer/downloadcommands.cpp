#include "transfer/downloadcommands.h"

#include "app/mainform.h"
#include "images/paradlg.h"
#include "items/itemgrid.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>

bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source, TInputFault *fault,
                        QString *summary)
{
    DownloadSelection.Clear();
    if (!dlg.Execute())
        return false;
    DownloadData(link, progress, prompter, DownloadSelection, dlg.RangeFrom, dlg.RangeTo, source, fault,
                 summary);
    return true;
}

bool RunParameterCommand(TParaDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                         TPrompter &prompter, const TDownloadSource &source, QString *summary)
{
    if (!dlg.Execute())
        return false;
    DownloadSelection.Clear();
    DownloadSelection.Include(ikParameters);
    DownloadData(link, progress, prompter, DownloadSelection, 1, 1, source, nullptr, summary);
    return true;
}

namespace {

TDownloadSource Source(TMainForm &form) { return {*form.PLUTable, *form.DeptmentTable, RecyTable}; }

// After a name clash or an invalid tax the cursor goes to the row named.
void ShowInputFault(TMainForm &form, const TInputFault &fault)
{
    if (fault.Row <= 0 || (fault.Kind != ikPLU && fault.Kind != ikDepartment))
        return;
    TItemGrid *grid = fault.Kind == ikPLU ? form.PLUGrid : form.DeptmentGrid;
    const QModelIndex cell = grid->model()->index(fault.Row - 1, 0);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus();
}

} // namespace

void DownloadItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        TInputFault fault;
        QString summary;
        RunDownloadCommand(*form.DownloadDlg, *form.VornIBusComm1, *form.ProgressForm, *form.Prompter,
                           Source(form), &fault, &summary);
        ShowInputFault(form, fault);
        if (!summary.isEmpty())
            form.ShowMessage(summary);
    });
}

void ParameterItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        QString summary;
        RunParameterCommand(*form.ParaDlg, *form.VornIBusComm1, *form.ProgressForm, *form.Prompter,
                            Source(form), &summary);
        if (!summary.isEmpty())
            form.ShowMessage(summary);
    });
}

void ConnectDownloadCommands(TMainForm &form)
{
    form.ConnectCommand(form.DownloadItem, &DownloadItemClick);
    form.ConnectCommand(form.ParameterItem, &ParameterItemClick);
}
