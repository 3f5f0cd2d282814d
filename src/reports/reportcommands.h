#pragma once
// The main window's report commands of this folder: the six report pages of
// the "&Report" menu and "Upload all report".

#include "reports/reportfetch.h"

class QWidget;
class TMainForm;
class TReportForm;
class TReportHost;

// Connects the six report page commands and mnuUploadallRpt to their
// handlers and enables them.
void ConnectReportCommands(TMainForm &form);

// A report page's menu command: the page created on first use in the
// report panel, its catalogue opened, the page brought to the front under
// the menu item's caption, and the panel opened over the item grids.
// Returns the page.
TReportForm *OpenReportPage(TMainForm &form, TReportPage page);

// A new page of that kind.
TReportForm *CreateReportPage(TReportPage page, TReportHost &host, QWidget *parent);

// "Upload all report": the six reports fetched in the fixed order, the six
// catalogues saved, then the closing message.
void mnuUploadallRptClick(TMainForm &form);
