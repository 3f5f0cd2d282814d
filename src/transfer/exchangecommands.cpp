#include "transfer/exchangecommands.h"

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
    try {
        body();
    } catch (const EAppError &e) {
        host.Window->setEnabled(true);
        ShowMessageBox(host.Window, QMessageBox::Critical, QObject::tr("Error"), e.Message());
    }
}

void TestItemClick(const TCommandHost &host)
{
    RunCommand(host, [&host] {
        TExchange exchange(*host.Link, *host.Progress, TestPlan);
        if (exchange.Run() == erDone)
            host.ShowResult(QObject::tr("Test OK on %1").arg(exchange.LineDescription()));
    });
}

void CommsetItemClick(const TCommandHost &host, TCommDlg &dlg)
{
    RunCommand(host, [&host, &dlg] {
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
