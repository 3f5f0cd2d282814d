#pragma once
// The program download of the main window (Ctrl+Alt+F8): the image file
// from OpenDialog2, its checks, then the exchange in program mode.

#include <QString>

class QAction;
struct TCommandHost;

// Asks for the file with OpenDialog2 and sends it; nothing when cancelled.
void ProgramDownloadClick(const TCommandHost &host);
// Sends the image file path: an invalid file gives a beep and the box
// "Not a valid file!", and nothing is sent.
void ProgramDownloadFile(const TCommandHost &host, const QString &path);
// Connects ProgramDownloadAction to ProgramDownloadClick and enables it.
void ConnectProgramDownload(const TCommandHost &host, QAction *programDownloadAction);
