/*
 * Connects the Download and Parameters menu actions to their dialogs and runs the commands. Each
 * click handler does its work through RunCommand; the download handler also installs the dialog's
 * preview callback and a code-page check run before sending, and afterwards shows the summary or
 * failure, moves the grid cursor to an input fault, reports the backup of an unfinished download
 * and shows the verification's differences. RunDownloadCommand sends either to the registers of a
 * fleet file or over the one link. The lambdas capture the host and the dialogs by reference, so
 * these must outlive the connected actions.
 */
#include "transfer/downloadcommands.h"

#include "link/vornibus.h"

#include "base/errors.h"
#include "images/paradlg.h"
#include "items/codepagedlg.h"
#include "link/prompter.h"
#include "items/itemgrid.h"
#include "transfer/changesdlg.h"
#include "transfer/commandhost.h"
#include "transfer/downloadbackup.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangecommands.h"
#include "transfer/fleetdlg.h"
#include "transfer/progressform.h"
#include "transfer/transfertexts.h"

#include <QAction>
#include <QDir>

bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source, TDownloadOutcome *outcome,
                        const std::function<bool()> &goOn)
{
    // Cleared before the dialog runs, so no selection of an earlier run remains.
    dlg.Selection.Clear();
    if (!dlg.Execute())
        return false;
    // The check runs after the dialog is accepted and before anything is sent; false ends the
    // command, and an empty function skips it.
    if (goOn && !goOn())
        return false;
    TDownloadOptions options;
    options.Backup = BackupEnabled(link.Context());
    options.Verify = dlg.Verify();
    // With a fleet file the download goes to the fleet instead of the link; of the outcome only
    // the summary is filled.
    if (!dlg.FleetFile.isEmpty()) {
        RunFleetDownload(dlg.parentWidget(), link.Context(), dlg.FleetFile, dlg.Selection, dlg.RangeFrom, dlg.RangeTo,
                         options.Verify, source, prompter, outcome ? &outcome->Summary : nullptr);
        // True means the dialog was accepted and the download was run, not that it succeeded.
        return true;
    }
    DownloadData(link, progress, prompter, dlg.Selection, dlg.RangeFrom, dlg.RangeTo, source, options,
                 outcome);
    return true;
}

QList<TCodePageCell> DownloadCodePageCells(TItemKinds selection, qint32 from, qint32 to,
                                           const TDownloadSource &source)
{
    // Only the first selected kind, in the order PLU, department, recycling, is checked.
    if (selection.Contains(ikPLU))
        return CodePageCells(source.PLU, from, to);
    // Department rows 1 to RowCount() - 1 of the source table.
    if (selection.Contains(ikDepartment))
        return CodePageCells(source.Department, 1, source.Department.RowCount() - 1);
    if (selection.Contains(ikRecycling))
        return CodePageRecyCells(source.Recycling, source.PLU.Codec());
    return {};
}

namespace {

void ShowChanges(QWidget *parent, const TRunContext &context, const QString &caption, const TChangeList &list,
                 const QString &countLine)
{
    TChangesDlg window(context, parent);
    window.SetChanges(caption, list, countLine);
    window.exec();
}

} // namespace

void RunDownloadPreview(QWidget *parent, TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                        const TDownloadSource &source, TItemKind kind, qint32 from, qint32 to)
{
    TChangeList changes;
    try {
        // Any result other than erDone ends the preview without showing anything; an EAppError is
        // shown as an error instead.
        if (PreviewDownload(link, progress, prompter, kind, from, to, source, changes) != erDone)
            return;
    } catch (const EAppError &e) {
        prompter.Error(e.Message());
        return;
    }
    // For PLUs the caption names the range, e.g. "PLU 1-100".
    const QString what =
        kind == ikPLU ? QStringLiteral("PLU %1-%2").arg(from).arg(to) : DownloadItemNames.value(kind);
    ShowChanges(parent, link.Context(), TransferTexts.PreviewTitle.arg(what), changes, changes.PreviewCount());
}

bool RunParameterCommand(TParaDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                         TPrompter &prompter, const TDownloadSource &source, QString *summary)
{
    if (!dlg.Execute())
        return false;
    TItemKinds parameters;
    parameters.Include(ikParameters);
    TDownloadOutcome outcome;
    // The parameters are sent with range 1 to 1 and default options.
    DownloadData(link, progress, prompter, parameters, 1, 1, source, {}, &outcome);
    if (summary)
        *summary = outcome.Summary.isEmpty() ? outcome.Failure : outcome.Summary;
    return true;
}

namespace {

TDownloadSource Source(const TCommandHost &host) { return {*host.PLUTable, *host.DeptTable, RecyTable}; }

// After a name clash or an invalid tax the cursor goes to the row named.
void ShowInputFault(const TCommandHost &host, const TInputFault &fault)
{
    // Faults without a row, or of another kind, leave the grids alone.
    if (fault.Row <= 0 || (fault.Kind != ikPLU && fault.Kind != ikDepartment))
        return;
    TItemGrid *grid = fault.Kind == ikPLU ? host.PLUGrid : host.DeptGrid;
    // Fault rows count from 1 and model rows from 0: row 12 is model row 11.
    const QModelIndex cell = grid->model()->index(fault.Row - 1, 0);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus();
}

} // namespace

void DownloadItemClick(const TCommandHost &host, TDownloadDlg &dlg)
{
    dlg.OnPreview = [&host, &dlg](TItemKind kind, qint32 from, qint32 to) {
        RunDownloadPreview(&dlg, *host.Link, *host.Progress, *host.Prompter, Source(host), kind, from, to);
    };
    RunCommand(host, [&host, &dlg] {
        TDownloadOutcome outcome;
        // Taken once so the code-page check and the download read the same tables.
        const TDownloadSource source = Source(host);
        // Characters the register's code page lacks would reach it as '?'.
        const auto goOn = [&] {
            return ConfirmCodePageCells(host.Window,
                                        DownloadCodePageCells(dlg.Selection, dlg.RangeFrom, dlg.RangeTo, source),
                                        host.Link->Context());
        };
        RunDownloadCommand(dlg, *host.Link, *host.Progress, *host.Prompter, source, &outcome, goOn);
        ShowInputFault(host, outcome.Fault);
        // Nothing to say when the dialog was closed without a download.
        if (const QString &result = outcome.Summary.isEmpty() ? outcome.Failure : outcome.Summary;
            !result.isEmpty())
            host.ShowResult(result);
        // A backup path without a summary means the download stopped after the backup was written,
        // so the user is told where that backup lies.
        if (outcome.Summary.isEmpty() && !outcome.BackupPath.isEmpty())
            host.Prompter->Information(
                TransferTexts.DownloadUnfinished.arg(QDir::toNativeSeparators(outcome.BackupPath)));
        // Differences are shown only when the verification ran and found some.
        if (outcome.Verified && !outcome.Differences.IsEmpty())
            ShowChanges(host.Window, host.Link->Context(), TransferTexts.VerifyTitle,
                        outcome.Differences, outcome.Differences.VerifyCount());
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
