#include "reports/reportcommands.h"

#include "link/prompter.h"
#include "reports/reportfetch.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

void mnuUploadallRptClick(const TCommandHost &host)
{
    RunCommand(host, [&host] {
        const auto tell = [&host](const QString &text) { host.Prompter->Information(text); };
        const QList<TFetchResult> results = UploadAllReports(ReportStore(), *host.Link, *host.Progress, tell);
        host.Prompter->Information(UploadAllMessage(results));
    });
}

void ConnectReportCommands(const TCommandHost &host, QAction *uploadAllReports)
{
    host.Connect(uploadAllReports, [&host] { mnuUploadallRptClick(host); });
}
