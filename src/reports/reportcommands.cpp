#include "reports/reportcommands.h"

#include "link/prompter.h"
#include "reports/cashrptpage.h"
#include "reports/clerkrptpage.h"
#include "reports/deprptpage.h"
#include "reports/recyrptpage.h"
#include "reports/reportfetch.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

void mnuUploadallRptClick(const TCommandHost &host, TReportStore &store)
{
    RunCommand(host, [&host, &store] {
        const auto tell = [&host](const QString &text) { host.Prompter->Information(text); };
        const QList<TFetchResult> results = UploadAllReports(store, *host.Link, *host.Progress, tell);
        host.Prompter->Information(UploadAllMessage(results));
    });
}

void ConnectReportCommands(const TCommandHost &host, TReportStore &store, QAction *uploadAllReports)
{
    host.Connect(uploadAllReports, [&host, &store] { mnuUploadallRptClick(host, store); });
}

TReportForm *CreateReportPage(TReportPage page, TReportHost &host, QWidget *parent)
{
    switch (page) {
    case rpPLU: return new TfrmXPLURpt(host, parent);
    case rpDepartment: return new TfrmDepRpt(host, parent);
    case rpRecycling: return new TfrmRecyRpt(host, parent);
    case rpDaily: return new TfrmXRpt(host, parent);
    case rpCashier: return new TfrmClerkRpt(host, parent);
    case rpCash: return new TfrmCashRpt(host, parent);
    }
    return nullptr;
}
