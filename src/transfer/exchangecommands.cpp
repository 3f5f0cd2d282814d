/*
 * Wires the Test, Communication setting and Detect port actions to handlers that each run inside
 * RunCommand, which turns an EAppError into a result line and an error box. TestItemClick runs an
 * exchange with TestPlan on the host's link and progress sink; the two dialog handlers refresh the
 * port status afterwards.
 */
#include "transfer/exchangecommands.h"
#include "transfer/transfertexts.h"

#include "base/dialoglook.h"
#include "base/errors.h"
#include "base/settings.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/commandhost.h"
#include "transfer/commdlg.h"
#include "transfer/detectportdlg.h"
#include "transfer/exchange.h"
#include "transfer/progressform.h"

#include <QAction>

void RunCommand(const TCommandHost &host, const std::function<void()> &body)
{
    // Only EAppError is caught. The window is re-enabled before the box appears, so it is usable
    // behind it.
    try {
        body();
    } catch (const EAppError &e) {
        host.Window->setEnabled(true);
        host.ShowResult(e.Message());
        ShowMessageBox(host.Window, QMessageBox::Critical, TransferTexts.ErrorTitle, e.Message());
    }
}

void TestItemClick(const TCommandHost &host)
{
    RunCommand(host, [&host] {
        TExchange exchange(*host.Link, *host.Progress, TestPlan);
        const TExchangeResult result = exchange.Run();
        // On erDone the success text shows the line description; any other result is put into
        // words by the exchange for the test command.
        host.ShowResult(result == erDone ? TransferTexts.TestOk.arg(exchange.LineDescription())
                                         : exchange.ResultLine(TransferTexts.TestCommand, result));
    });
}

void CommsetItemClick(const TCommandHost &host, TCommDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
        // A cancelled settings dialog leaves the port status as it was, while Detect port
        // refreshes it whatever the dialog returns.
        if (dlg.Execute())
            host.ShowPortStatus();
    });
}

void DetectportItemClick(const TCommandHost &host, TDetectPortDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
        dlg.Execute();
        host.ShowPortStatus();
    });
}

void ConnectExchangeCommands(const TCommandHost &host, QAction *testItem, QAction *commsetItem,
                             QAction *detectportItem, TCommDlg &commDlg, TDetectPortDlg &detectPortDlg)
{
    host.Connect(testItem, [&host] { TestItemClick(host); });
    host.Connect(commsetItem, [&host, &commDlg] { CommsetItemClick(host, commDlg); });
    host.Connect(detectportItem, [&host, &detectPortDlg] { DetectportItemClick(host, detectPortDlg); });
}
