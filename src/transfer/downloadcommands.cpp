#include "transfer/downloadcommands.h"

#include "images/paradlg.h"
#include "items/codepagedlg.h"
#include "items/itemgrid.h"
#include "transfer/commandhost.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>

bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source, TInputFault *fault,
                        QString *summary, const std::function<bool()> &goOn)
{
    DownloadSelection.Clear();
    if (!dlg.Execute())
        return false;
    if (goOn && !goOn())
        return false;
    DownloadData(link, progress, prompter, DownloadSelection, dlg.RangeFrom, dlg.RangeTo, source, fault,
                 summary);
    return true;
}

QList<TCodePageCell> DownloadCodePageCells(TItemKinds selection, qint32 from, qint32 to,
                                           const TDownloadSource &source)
{
    if (selection.Contains(ikPLU))
        return CodePageCells(source.PLU, from, to);
    if (selection.Contains(ikDepartment))
        return CodePageCells(source.Department, 1, source.Department.RowCount() - 1);
    if (selection.Contains(ikRecycling))
        return CodePageRecyCells(source.Recycling);
    return {};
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
        const TDownloadSource source = Source(host);
        // Characters the register's code page lacks would reach it as '?'.
        const auto goOn = [&] {
            return ConfirmCodePageCells(host.Window, DownloadCodePageCells(DownloadSelection, dlg.RangeFrom,
                                                                           dlg.RangeTo, source));
        };
        RunDownloadCommand(dlg, *host.Link, *host.Progress, *host.Prompter, source, &fault, &summary, goOn);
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
