#pragma once
// The main window's report commands of this folder: "Upload all report".

class QAction;
struct TCommandHost;

// Connects mnuUploadallRpt to its handler and enables it.
void ConnectReportCommands(const TCommandHost &host, QAction *uploadAllReports);

// "Upload all report": the six reports fetched in the fixed order, the six
// catalogues saved, then the closing message.
void mnuUploadallRptClick(const TCommandHost &host);
