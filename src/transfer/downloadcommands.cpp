#include "transfer/downloadcommands.h"

#include "images/paradlg.h"
#include "items/itemgrid.h"
#include "transfer/commandhost.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangecommands.h"
#include "transfer/fleetdlg.h"
#include "transfer/progressform.h"

#include <QAction>

bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source, TInputFault *fault,
                        QString *summary)
{
    DownloadSelection.Clear();
    if (!dlg.Execute())
        return false;
    if (!dlg.FleetFile.isEmpty()) {
        RunFleetDownload(dlg.parentWidget(), dlg.FleetFile, DownloadSelection, dlg.RangeFrom, dlg.RangeTo, source, prompter,
                         summary);
        return true;
    }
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

TDownloadSource Source(const TCommandHost &host) { return {*host.PLUTable, *host.DeptTable, RecyTable}; }

// After a name clash or an invalid tax the cursor goes to the row named.
void ShowInputFault(const TCommandHost &host, const TInputFault &fault)
{
    if (fault.Row <= 0 || (fault.Kind != ikPLU && fault.Kind != ikDepartment))
        return;
    TItemGrid *grid = fault.Kind == ikPLU ? host.PLUGrid : host.DeptGrid;
    const QModelIndex cell = grid->model()->index(fault.Row - 1, 0);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus();
}

} // namespace

void DownloadItemClick(const TCommandHost &host, TDownloadDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
        TInputFault fault;
        QString summary;
        RunDownloadCommand(dlg, *host.Link, *host.Progress, *host.Prompter, Source(host), &fault, &summary);
        ShowInputFault(host, fault);
        if (!summary.isEmpty())
            host.ShowResult(summary);
    });
}

void ParameterItemClick(const TCommandHost &host, TParaDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
        QString summary;
        RunParameterCommand(dlg, *host.Link, *host.Progress, *host.Prompter, Source(host), &summary);
        if (!summary.isEmpty())
            host.ShowResult(summary);
    });
}

void ConnectDownloadCommands(const TCommandHost &host, QAction *downloadItem, QAction *parameterItem,
                             TDownloadDlg &downloadDlg, TParaDlg &paraDlg)
{
    host.Connect(downloadItem, [&host, &downloadDlg] { DownloadItemClick(host, downloadDlg); });
    host.Connect(parameterItem, [&host, &paraDlg] { ParameterItemClick(host, paraDlg); });
}
