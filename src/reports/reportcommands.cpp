#include "reports/reportcommands.h"

#include "app/mainform.h"
#include "link/prompter.h"
#include "reports/reportfetch.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

void mnuUploadallRptClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        const auto tell = [&form](const QString &text) { form.Prompter->Information(text); };
        const QList<TFetchResult> results =
            UploadAllReports(ReportStore(), *form.VornIBusComm1, *form.ProgressForm, tell);
        form.Prompter->Information(UploadAllMessage(results));
    });
}

void ConnectReportCommands(TMainForm &form) { form.ConnectCommand(form.mnuUploadallRpt, &mnuUploadallRptClick); }
