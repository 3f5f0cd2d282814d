#pragma once
// The report pages in the main window's report panel: each page's menu
// command of the "&Report" menu, "Upload all report", and the pages' way
// back to the window (its boxes, link, progress dialog, print dialog, the
// report store of its program folder and the recycling table's history).

#include "reports/reportform.h"
#include "reports/windowreporthost.h"

#include <QObject>

#include <array>
#include <memory>

class QAction;
class QSplitter;
class TArchiveSession;
class TRunContext;
class TSalesPage;
class TSheetCommands;
class TSizePanel;
class TTableHistory;
struct TCommandHost;

// What the panel works with of the main window.
struct TReportPanelParts {
    const TCommandHost &Commands;  // boxes, link, progress, status bar
    TSizePanel &Panel;             // the pages and the panel's caption
    QSplitter &Area;               // the item grids above, the panel below
    TTableHistory &History;        // where a recycling report's entries go
    TSheetCommands &Sheets;        // the pages' Export
};

class TReportPanel : public QObject {
    Q_OBJECT
public:
    // The store is made in the context's program folder (the context must
    // outlive the panel).
    TReportPanel(const TRunContext &context, const TReportPanelParts &parts, QObject *parent);
    ~TReportPanel() override;

    // Connects the six page commands (one a TReportPage, in its order) and
    // "Upload all report", and enables them.
    void Connect(const std::array<QAction *, ReportPageCount> &pageItems, QAction *uploadAll);
    // Connects Report > Sales: the sales charts of the archive on a page of
    // the panel.
    void ConnectSales(QAction *item);
    // Makes the work folders below the program folder; throws EFileError
    // naming the folder and the reason when one cannot be made.
    void MakeWorkFolders() { FHost.Store().MakeWorkFolders(); }

    // A report page's menu command: the page created on first use in the
    // report panel, its catalogue opened, the page brought to the front under
    // the menu item's caption, and the panel opened over the item grids.
    // Returns the page.
    TReportForm *OpenPage(TReportPage page);
    // The Sales page, made on first use, its registers and chart read again
    // and brought to the front as OpenPage does.
    TSalesPage *OpenSalesPage();

    // The pages' host: boxes, link, print dialog and the report store.
    TWindowReportHost &Host() { return FHost; }
    // The run's report archive: every report the store keeps goes into it
    // (the fetch's result tells its word), and Sum from archive reads it.
    TArchiveSession &Archive() { return *FArchive; }
    // Sum from archive: the archive's daily reports of the range, a summary
    // row a period. Throws EAppError naming the archive and the reason.
    TArchiveSums SumArchive(const TArchiveQuery &query);

private:
    QList<TReportForm *> Pages() const;
    // page to the front of the opened panel under the menu item's caption
    void ShowPage(QWidget *page, QAction *item);

    const TRunContext &FContext;
    TWindowReportHost FHost;
    std::unique_ptr<TArchiveSession> FArchive;
    TReportPanelParts FParts;
    std::array<QAction *, ReportPageCount> FPageItems{};
    // The pages made so far (children of the panel's page stack, which the
    // window destroys before the panel).
    std::array<TReportForm *, ReportPageCount> FPages{};
    QAction *FSalesItem = nullptr;
    TSalesPage *FSalesPage = nullptr;
};
