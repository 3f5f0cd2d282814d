#pragma once
// The main window's report commands of this folder: "Upload all report".

class TMainForm;

// Connects mnuUploadallRpt to its handler and enables it.
void ConnectReportCommands(TMainForm &form);

// "Upload all report": the six reports fetched in the fixed order, the six
// catalogues saved, then the closing message.
void mnuUploadallRptClick(TMainForm &form);
