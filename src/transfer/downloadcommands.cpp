#include "transfer/downloadcommands.h"

#include "app/mainform.h"
#include "images/paradlg.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>

bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source)
{
    DownloadSelection.Clear();
    if (!dlg.Execute())
        return false;
    DownloadData(link, progress, prompter, DownloadSelection, dlg.RangeFrom, dlg.RangeTo, source);
    return true;
}

bool RunParameterCommand(TParaDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                         TPrompter &prompter, const TDownloadSource &source)
{
    if (!dlg.Execute())
        return false;
    DownloadSelection.Clear();
    DownloadSelection.Include(ikParameters);
    DownloadData(link, progress, prompter, DownloadSelection, 1, 1, source);
    return true;
}

namespace {

TDownloadSource Source(TMainForm &form) { return {*form.PLUTable, *form.DeptmentTable, RecyTable}; }

} // namespace

void DownloadItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        RunDownloadCommand(*form.DownloadDlg, *form.VornIBusComm1, *form.ProgressForm, *form.Prompter,
                           Source(form));
    });
}

void ParameterItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        RunParameterCommand(*form.ParaDlg, *form.VornIBusComm1, *form.ProgressForm, *form.Prompter,
                            Source(form));
    });
}

void ConnectDownloadCommands(TMainForm &form)
{
    form.ConnectCommand(form.DownloadItem, &DownloadItemClick);
    form.ConnectCommand(form.ParameterItem, &ParameterItemClick);
}
