#pragma once
// The main window: menu bar, toolbar with the logo, the PLU and department
// grids side by side, the collapsible report panel and the status bar. Every
// command of the program starts here.

#include "app/captionlabel.h"
#include "app/icons.h"
#include "app/sizepanel.h"
#include "items/itemgrid.h"
#include "items/itemtables.h"
#include "reports/collectlog.h"
#include "reports/reportstore.h"
#include "transfer/commandhost.h"

#include <QMainWindow>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QStackedWidget;
class QStatusBar;
class TAboutBox;
class TCollectDlg;
class TItemFileCommands;
class TCommDlg;
class TDataDlg;
class TDetectPortDlg;
class TDownloadDlg;
class TParaDlg;
class TUploadDlg;
class TProgressForm;
class TPrompter;
class TReportPanel;
class TSheetCommands;
class TVornIBusComm;

// The edition of this program.
constexpr int ProgramEdition = 2;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The department side as wide as the user chose last (SYSTEM.CFG), else
    // as its grid needs (at least 400 pixels), the PLU grid the rest; done at
    // first showing and after a font change.
    void FitGridPanes();
    // Gives the department side its width, at most 40% of the item area,
    // after a resize or a drag.
    void PlaceGridSplit();
    // Writes the department side's width to SYSTEM.CFG (after a drag).
    void KeepGridSplit();
    // context: the run's program folder, port, rate, code page and
    // separator; it must outlive the window. The window sets its port when
    // the user chooses another. edition: the program's edition; the
    // Parameter command is offered only in edition 1.
    explicit TMainForm(TRunContext &context, QWidget *parent = nullptr, int edition = ProgramEdition);
    TRunContext &Context() { return FContext; }
    ~TMainForm() override;

    // Menus and their items, named as the language file addresses them.
    QMenu *FileMenu, *EditMenu, *ReportMenu, *CommMenu, *HelpMenu;
    QAction *NewItem, *N3, *OpenItem, *SaveItem, *SaveasItem, *N5, *RecyItem, *ParameterItem,
        *N15, *FontItem, *N10, *ExitItem;
    QAction *UndoItem, *RedoItem, *N21, *CopyItem, *PasteItem;
    // File > Import... and Export...: the item tables and spreadsheet files.
    QAction *ImportItem, *ExportItem;
    QAction *mnuPLURpt, *mnuDeptRpt, *mnuRecyRpt, *mnuDailyRpt, *mnuClerkRpt, *mnuCashRpt, *N1,
        *mnuUploadallRpt;
    // Report > Last collection...: the summary of the last unattended run.
    QAction *N22, *mnuLastCollect, *mnuSalesRpt;
    QAction *CommsetItem, *DetectportItem, *N4, *TestItem, *DownloadItem, *UploadItem;
    QAction *ContentItem, *N2, *AboutItem;
    // Service functions without a menu item, started by the hidden keys
    // Ctrl+Alt+F6 and Ctrl+Alt+F8; disabled until their command is connected.
    QAction *MemoryRangeAction, *ProgramDownloadAction;

    QToolBar *MainToolbar;
    QToolButton *NewBtn, *OpenBtn, *SaveBtn, *PreferencesBtn, *CommBtn, *TestBtn, *DownLoadBtn,
        *UploadBtn, *ReportBtn, *ExitBtn;
    QLabel *Image1;

    TItemTableModel *PLUTable, *DeptmentTable;
    TItemGrid *PLUGrid, *DeptmentGrid;
    TCaptionLabel *PLULBL, *DeptLBL;
    QSplitter *HSplitter;
    QSplitter *VSplitter;  // item area above, report panel below
    TSizePanel *pnlOwn;
    QLabel *LabelEffect1;
    QStatusBar *Status1;
    QLabel *PortLabel;     // status bar: the port and rate of the exchanges
    // Status bar, beside the port: the last collection run's line (hidden
    // when none has run). The start-up messages leave it; it makes room for
    // the first result after them, and comes back when a new run is recorded.
    QLabel *CollectLabel;

    // The link component of the register exchanges (log on, broadcast off)
    // and the message boxes of the commands.
    TVornIBusComm *VornIBusComm1;
    TPrompter *Prompter;

    // Dialogs, created once in the order of program start.
    TCommDlg *CommDlg;
    TProgressForm *ProgressForm;
    TAboutBox *AboutBox;
    TUploadDlg *UploadDlg;
    TDownloadDlg *DownloadDlg;
    // New, Open, Save, Save as, Recycling and the save prompt of Exit.
    TItemFileCommands *FileCommands;
    TDetectPortDlg *DetectPortDlg;
    TDataDlg *DataDlg;
    TParaDlg *ParaDlg;
    // File > Import... and Export..., and the report pages' Export.
    TSheetCommands *SheetCommands;
    // The report pages in pnlOwn, their menu commands and their report store.
    TReportPanel *ReportPanel;
    // The last collection run's summary, made at its first use.
    TCollectDlg *CollectDlg = nullptr;

    // Menu and toolbar handlers.
    void FontItemClick();
    void AboutItemClick();
    void ExitItemClick();
    // Report > Last collection...: the summary dialog of the last run, or a
    // box saying that none has run or that its record cannot be read.
    void LastCollectClick();
    // Hidden keys: Ctrl and Alt held (Shift does not matter) with F3, F6 or
    // F8. Returns true when the key was one of them.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Runs handler(*this) when the action is triggered, and enables the
    // action: how each subsystem connects its commands.
    // What the register commands reach of the main window (a test may put
    // another link in it).
    TCommandHost &CommandHost() { return FCommandHost; }

    // Shows the port and rate of the exchanges in the status bar.
    void ShowPortStatus();
    // Reads the record of collection runs (again only when the file has
    // changed) and shows the last run's line in CollectLabel; "today" and
    // "yesterday" are told as the clock says now. Done at start, every minute
    // and when the summary is asked for.
    void ShowLastCollection();
    // Shows a result in the status bar until the next message.
    void ShowMessage(const QString &text);

signals:
    // The first showing: language file applied, columns fitted.
    void FirstShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *AddItem(QMenu *menu, const char *name, const QString &caption,
                     const QKeySequence &shortcut = QKeySequence());
    QAction *AddSeparator(QMenu *menu, const char *name);
    QToolButton *AddButton(const char *name, TGlyph glyph, const QString &hint, QAction *runs);
    void BuildMenus();
    // Undo and Redo on the tables' history; Copy and Paste on the item grid
    // that has the focus (enabled only then, so that other controls keep
    // their own Ctrl+C and Ctrl+V).
    void ConnectEditCommands();
    // Follows the application's focus; cut before the window's widgets go.
    QMetaObject::Connection FFocusWatch;
    TItemGrid *FocusedGrid() const;
    void PlaceLogo();
    void SetButtonVisible(QToolButton *button, bool visible);
    void BuildToolbar();
    void BuildItemArea();
    // A caption label above a grid over the given table.
    QWidget *BuildGridPane(const QString &caption, const char *labelName, const char *gridName,
                           TItemTableModel *table, TCaptionLabel *&label, TItemGrid *&grid);
    void FormShow();

    int DeptWidthMax() const;
    bool FShown = false;
    int FDeptWidth = 0;          // the department side's chosen width
    class QTimer *FSplitSaver;   // writes it a moment after a drag
    QString FCellHint;           // the hint of a refused cell shown now
    TRunContext &FContext;
    QStringList FStartProblems;  // told in the status bar at the first showing
    TCommandHost FCommandHost;
    // The record of collection runs as last read: its file's time and size
    // (read again when they change), its last run, or why it cannot be read.
    bool FCollectRead = false;
    QDateTime FCollectTime;
    qint64 FCollectSize = -1;
    std::optional<TCollectRun> FLastRun;
    QString FCollectError;
    bool FStarted = false;       // the start-up messages have been shown
    bool FCollectAside = false;  // CollectLabel made room for a result
    class QTimer *FCollectClock;
};
