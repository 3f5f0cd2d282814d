#pragma once
// The main window's report commands of this folder: "Upload all report", and
// the making of the six report pages (the main window shows them in its
// report panel).

#include "reports/reportfetch.h"
#include "reports/reportstore.h"

class QAction;
class QWidget;
class TReportForm;
class TReportHost;
class TReportStore;
struct TCommandHost;

// Connects mnuUploadallRpt to its handler and enables it; the reports go to
// the store, which must outlive the action.
void ConnectReportCommands(const TCommandHost &host, TReportStore &store, QAction *uploadAllReports);

// "Upload all report": the six reports fetched in the fixed order into the
// store, the six catalogues saved, then the closing message.
void mnuUploadallRptClick(const TCommandHost &host, TReportStore &store);

// The archive's line of "Upload all report": how many of the fetched
// reports are in the archive, then which were not and why ("Daily report,
// Cash report: not archived: ..."); empty when the store told nothing.
QString UploadAllArchiveLine(const QList<TFetchResult> &results);

// A new page of that kind.
TReportForm *CreateReportPage(TReportPage page, TReportHost &host, QWidget *parent);
