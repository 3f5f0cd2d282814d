#include "transfer/exchangecommands.h"

#include "base/dialoglook.h"
#include "base/errors.h"
#include "app/mainform.h"
#include "base/settings.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/commdlg.h"
#include "transfer/detectportdlg.h"
#include "transfer/exchange.h"
#include "transfer/progressform.h"

#include <QAction>

void RunCommand(TMainForm &form, const std::function<void()> &body)
{
    try {
        body();
    } catch (const EAppError &e) {
        form.setEnabled(true);
        ShowMessageBox(&form, QMessageBox::Critical, QObject::tr("Error"), e.Message());
    }
}

void TestItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        TExchange exchange(*form.VornIBusComm1, *form.ProgressForm, TestPlan);
        if (exchange.Run() == erDone)
            form.ShowMessage(QObject::tr("Test OK on %1").arg(exchange.LineDescription()));
    });
}

void CommsetItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        if (form.CommDlg->Execute())
            form.ShowPortStatus();
    });
}

void DetectportItemClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        form.DetectPortDlg->Execute();
        form.ShowPortStatus();
    });
}

void ConnectExchangeCommands(TMainForm &form)
{
    form.ConnectCommand(form.TestItem, &TestItemClick);
    form.ConnectCommand(form.CommsetItem, &CommsetItemClick);
    form.ConnectCommand(form.DetectportItem, &DetectportItemClick);
}
