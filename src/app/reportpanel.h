#pragma once
// The report pages in the main window's report panel: each page's menu
// command of the "&Report" menu, and the pages' way back to the window (its
// boxes, link, progress dialog and print dialog).

#include "reports/reportfetch.h"

class TMainForm;
class TReportForm;

// Connects the six report page commands and refreshes the open pages'
// lists after "Upload all report".
void ConnectReportPages(TMainForm &form);

// A report page's menu command: the page created on first use in the
// report panel, its catalogue opened, the page brought to the front under
// the menu item's caption, and the panel opened over the item grids.
// Returns the page.
TReportForm *OpenReportPage(TMainForm &form, TReportPage page);
