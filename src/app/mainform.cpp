/*
 * Builds the program's main window and connects every command to it. The constructor lays out the
 * menus, the toolbar with the logo, the PLU and department grids in a horizontal splitter above
 * the report panel, and the status bar. It then creates the register link, the prompter and the
 * dialogs, fills FCommandHost and hands it to the Connect functions of each subsystem. The first
 * showing applies the language file, fits the columns and the department width, and shows the
 * start-up warnings. After that, an application-wide event filter catches the hidden keys, and a
 * one-minute timer refreshes the collection line.
 */
#include "app/mainform.h"

#include "app/aboutbox.h"
#include "app/collectdlg.h"
#include "app/apptexts.h"
#include "app/language.h"
#include "base/languagefile.h"
#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "base/errors.h"
#include "base/dialoglook.h"
#include "images/paradlg.h"
#include "items/filecommands.h"
#include "app/reportpanel.h"
#include "app/sheetdlg.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"
#include "transfer/commdlg.h"
#include "transfer/datadlg.h"
#include "transfer/detectportdlg.h"
#include "transfer/downloadcommands.h"
#include "transfer/downloaddlg.h"
#include "transfer/ecrstatus.h"
#include "transfer/exchangecommands.h"
#include "transfer/messageprompter.h"
#include "transfer/programdlg.h"
#include "transfer/progressform.h"
#include "transfer/uploaddlg.h"
#include "reports/reportpagetexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("QV27K PLU manager");
// SYSTEM.CFG key of the department side's width chosen with the splitter.
const QString kDeptWidthKey = QStringLiteral("DepartmentWidth");
// The department side's share of the item area at most: the 3000-row PLU
// table keeps most of the width, the department grid scrolls.
constexpr int kDeptShareMaxPercent = 40;

// The splitter between the PLU and department grids: after every resize the
// department side gets its chosen width within its share.
class TGridSplitter : public QSplitter {
public:
    // Parented to the form, so Qt deletes it with the window; FForm is only a back pointer and
    // owns nothing.
    TGridSplitter(TMainForm *form) : QSplitter(Qt::Horizontal, form), FForm(form) {}

protected:
    // Also runs at the first layout, while FDeptWidth is still 0, and PlaceGridSplit then leaves
    // the sizes alone.
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class lays the panes out first, so PlaceGridSplit reads sizes() for the new
        // width. Example: the area shrinks to 800 pixels with a chosen width of 400; the cap is
        // 320, so the panes become 480 and 320.
        QSplitter::resizeEvent(event);
        FForm->PlaceGridSplit();
    }

private:
    // The window that holds the chosen width and the placing rule.
    TMainForm *FForm;
};
} // namespace

// ---------------------------------------------------------------- main window

TMainForm::TMainForm(TRunContext &context, QWidget *parent, int edition)
    : QMainWindow(parent), FContext(context)
{
    // Object names here and on every menu, item and label are the keys the language file uses to
    // find them, so renaming one stops its translation.
    setObjectName(QStringLiteral("MainForm"));
    // FormCreate, in its order: the title, the default rows, the link
    // settings and the Parameter command's visibility.
    setWindowTitle(kTitle);
    setWindowIcon(GlyphIcon(TGlyph::Download));
    BuildMenus();
    BuildToolbar();
    BuildItemArea();
    // Both tables get their default rows before any command or dialog below is given them.
    ResetTable(*PLUTable);
    ResetTable(*DeptmentTable);
    // Read before the link and the port label are made, so ShowPortStatus shows the stored port
    // and rate from the start.
    FContext.ReadCommSettings();
    Prompter = new TMessagePrompter(this);
    // The link reads its port settings through FContext and reports through the same prompter as
    // the dialogs.
    VornIBusComm1 = new TVornIBusComm(new TQtSerialService(FContext), FContext, this);
    VornIBusComm1->setObjectName(QStringLiteral("VornIBusComm1"));
    VornIBusComm1->SetPrompter(Prompter);
    VornIBusComm1->LogEnabled = true;
    // ParameterItem's toolbar button is hidden through its toolbar action, because a toolbar
    // widget cannot be hidden directly.
    ParameterItem->setVisible(edition == 1);
    SetButtonVisible(PreferencesBtn, edition == 1);

    // statusBar() creates the bar on first call; every later message goes through ShowMessage or
    // the grid hints.
    Status1 = statusBar();
    Status1->setObjectName(QStringLiteral("Status1"));
    // a line longer than the bar (a file path and the archive's reason) is
    // read whole under the mouse
    connect(Status1, &QStatusBar::messageChanged, Status1, [this](const QString &text) { Status1->setToolTip(text); });
    // Before the first showing, messages leave the collection line alone. Afterwards, any
    // non-empty message pushes it aside, and a cleared message, such as a withdrawn cell hint,
    // brings it back if it has text.
    connect(Status1, &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (!FStarted)
            return;
        // The label reappears when the message is cleared, or when ShowLastCollection reads a new
        // run.
        FCollectAside = !text.isEmpty();
        CollectLabel->setVisible(!CollectLabel->text().isEmpty() && !FCollectAside);
    });
    PortLabel = new QLabel(this);
    // a minimum width of its own would keep the window from narrowing
    PortLabel->setMinimumWidth(1);
    PortLabel->setObjectName(QStringLiteral("PortLabel"));
    MarkRuntimeText(PortLabel);
    CollectLabel = new QLabel(this);
    CollectLabel->setMinimumWidth(1);
    // The right border separates the collection line from the port label beside it.
    CollectLabel->setStyleSheet(QStringLiteral("QLabel { border-right: 1px solid palette(mid); padding-right: 6px; }"));
    CollectLabel->setObjectName(QStringLiteral("CollectLabel"));
    MarkRuntimeText(CollectLabel);
    Status1->addPermanentWidget(CollectLabel);
    CollectLabel->hide();  // until the first showing reads the record
    // Permanent widgets are placed in the order they are added, so the collection line sits left
    // of the port.
    Status1->addPermanentWidget(PortLabel);
    ShowPortStatus();
    // a run may end while the window is open, and "today" becomes
    // "yesterday" at midnight
    FCollectClock = new QTimer(this);
    // 60 000 ms, one minute.
    FCollectClock->setInterval(60 * 1000);
    connect(FCollectClock, &QTimer::timeout, this, &TMainForm::ShowLastCollection);
    FCollectClock->start();

    // The dialogs are created after the link and the prompter that some of them take.
    CommDlg = new TCommDlg(FContext, this);
    ProgressForm = new TProgressForm(this);
    AboutBox = new TAboutBox(ReadCompanyName(FContext), FContext.ProgramDir(), this);
    UploadDlg = new TUploadDlg(FContext, this, Prompter);
    DownloadDlg = new TDownloadDlg(FContext, this, Prompter);
    // FileCommands owns the tables' undo history, which ConnectEditCommands and the report panel
    // use, so it must exist before both.
    FileCommands = new TItemFileCommands(FContext, this, PLUGrid, DeptmentGrid);
    FileCommands->Connect(NewItem, OpenItem, SaveItem, SaveasItem, RecyItem);
    FileCommands->ShowResult = [this](const QString &text) { ShowMessage(text); };
    // Needs FileCommands->History, so it cannot move above the line that creates FileCommands.
    ConnectEditCommands();
    DetectPortDlg = new TDetectPortDlg(FContext, this);
    DataDlg = new TDataDlg(this);
    ParaDlg = new TParaDlg(FContext, this);
    // Every field of the host is set before any Connect call below receives it.
    FCommandHost.Window = this;
    FCommandHost.Link = VornIBusComm1;
    FCommandHost.Progress = ProgressForm;
    FCommandHost.Prompter = Prompter;
    FCommandHost.PLUTable = PLUTable;
    FCommandHost.DeptTable = DeptmentTable;
    FCommandHost.PLUGrid = PLUGrid;
    FCommandHost.DeptGrid = DeptmentGrid;
    FCommandHost.ShowPortStatus = [this] { ShowPortStatus(); };
    FCommandHost.ShowMessage = [this](const QString &text) { ShowMessage(text); };
    ConnectExchangeCommands(FCommandHost, TestItem, CommsetItem, DetectportItem, *CommDlg, *DetectPortDlg);
    ConnectDownloadCommands(FCommandHost, DownloadItem, ParameterItem, *DownloadDlg, *ParaDlg);
    ConnectMemoryRange(FCommandHost, MemoryRangeAction, *DataDlg);
    ConnectProgramDownload(FCommandHost, ProgramDownloadAction);
    ConnectUploadCommands(FCommandHost, UploadItem, *UploadDlg);
    // The sheet commands are returned for the report panel, whose pages export through them, so
    // this comes before the panel is made.
    SheetCommands = ConnectSheetCommands(FCommandHost, *FileCommands, ImportItem, ExportItem);
    // The panel takes pnlOwn and VSplitter from BuildItemArea, so BuildItemArea must have run.
    ReportPanel = new TReportPanel(FContext,
                                   TReportPanelParts{FCommandHost, *pnlOwn, *VSplitter, *FileCommands->History,
                                                     *SheetCommands},
                                   this);
    ReportPanel->Connect({mnuPLURpt, mnuDeptRpt, mnuRecyRpt, mnuDailyRpt, mnuClerkRpt, mnuCashRpt}, mnuUploadallRpt);
    ReportPanel->ConnectSales(mnuSalesRpt);
    // A report folder that cannot be made is told at the first showing; a
    // fetch then ends with the same message.
    try {
        // May throw EAppError; the window is still built, and the reason waits in FStartProblems
        // for FormShow.
        ReportPanel->MakeWorkFolders();
    } catch (const EAppError &e) {
        // Line breaks become spaces because FormShow joins all start-up problems into one
        // status-bar line.
        FStartProblems << QString(e.Message()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // Installed on the application, so eventFilter sees key presses before the focused control; it
    // is removed first in the destructor.
    qApp->installEventFilter(this);
}

// Undoes the hooks made in the constructor before the base class destroys the child widgets.
TMainForm::~TMainForm()
{
    // Removed first, so no event reaches eventFilter while the members it touches are being
    // destroyed.
    qApp->removeEventFilter(this);
    // closing the window moves the focus while its grids are being destroyed
    disconnect(FFocusWatch);
    delete ProgressForm;  // a window of its own, not a child
    delete Prompter;
}

// The action belongs to the menu. A window shortcut fires anywhere in the main window but not in
// other top-level windows. An empty sequence leaves the action without a shortcut.
QAction *TMainForm::AddItem(QMenu *menu, const char *name, const QString &caption,
                            const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

// Returns the separator so the caller can keep it as a named member that the language file can
// find.
QAction *TMainForm::AddSeparator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    // Named for the language file's lookup; no text, or the style would draw it.
    action->setObjectName(QLatin1String(name));
    return action;
}

// The tr() texts are defaults until the language file replaces them at the first showing.
void TMainForm::BuildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setWindowTitle(tr("Menu Bar"));

    FileMenu = bar->addMenu(tr("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    NewItem = AddItem(FileMenu, "NewItem", tr("&New"));
    N3 = AddSeparator(FileMenu, "N3");
    OpenItem = AddItem(FileMenu, "OpenItem", tr("&Open..."), QKeySequence(Qt::Key_F3));
    SaveItem = AddItem(FileMenu, "SaveItem", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveasItem = AddItem(FileMenu, "SaveasItem", tr("Save &as..."));
    ImportItem = AddItem(FileMenu, "ImportItem", tr("&Import..."));
    ExportItem = AddItem(FileMenu, "ExportItem", tr("&Export..."));
    N5 = AddSeparator(FileMenu, "N5");
    RecyItem = AddItem(FileMenu, "RecyItem", tr("Recycling..."));
    ParameterItem = AddItem(FileMenu, "ParameterItem", tr("&Parameter..."));
    N15 = AddSeparator(FileMenu, "N15");
    FontItem = AddItem(FileMenu, "FontItem", tr("Font..."));
    N10 = AddSeparator(FileMenu, "N10");
    ExitItem = AddItem(FileMenu, "ExitItem", tr("E&xit"));

    EditMenu = bar->addMenu(tr("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    UndoItem = AddItem(EditMenu, "UndoItem", tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = AddItem(EditMenu, "RedoItem", tr("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    N21 = AddSeparator(EditMenu, "N21");
    CopyItem = AddItem(EditMenu, "CopyItem", tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteItem = AddItem(EditMenu, "PasteItem", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));

    ReportMenu = bar->addMenu(tr("&Report"));
    ReportMenu->setObjectName(QStringLiteral("ReportMenu"));
    mnuPLURpt = AddItem(ReportMenu, "mnuPLURpt", tr("&PLU report"));
    mnuDeptRpt = AddItem(ReportMenu, "mnuDeptRpt", tr("&Department report"));
    mnuRecyRpt = AddItem(ReportMenu, "mnuRecyRpt", tr("&Recycling report"));
    mnuDailyRpt = AddItem(ReportMenu, "mnuDailyRpt", tr("D&aily report"));
    mnuClerkRpt = AddItem(ReportMenu, "mnuClerkRpt", tr("&Cashier report"));
    mnuCashRpt = AddItem(ReportMenu, "mnuCashRpt", tr("Ca&sh report"));
    mnuSalesRpt = AddItem(ReportMenu, "mnuSalesRpt", tr("Sal&es"), QKeySequence(Qt::CTRL | Qt::Key_G));
    N1 = AddSeparator(ReportMenu, "N1");
    mnuUploadallRpt = AddItem(ReportMenu, "mnuUploadallRpt", tr("Upload all report"));
    N22 = AddSeparator(ReportMenu, "N22");
    mnuLastCollect = AddItem(ReportMenu, "mnuLastCollect", tr("&Last collection..."), QKeySequence(Qt::CTRL | Qt::Key_L));

    CommMenu = bar->addMenu(tr("&Communication"));
    CommMenu->setObjectName(QStringLiteral("CommMenu"));
    CommsetItem = AddItem(CommMenu, "CommsetItem", tr("&Setting..."));
    DetectportItem = AddItem(CommMenu, "DetectportItem", tr("&Detect port..."));
    N4 = AddSeparator(CommMenu, "N4");
    TestItem = AddItem(CommMenu, "TestItem", tr("Test"));
    DownloadItem = AddItem(CommMenu, "DownloadItem", tr("Download data..."), QKeySequence(Qt::Key_F9));
    UploadItem = AddItem(CommMenu, "UploadItem", tr("Upload data..."), QKeySequence(Qt::Key_F6));

    HelpMenu = bar->addMenu(tr("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    ContentItem = AddItem(HelpMenu, "ContentItem", tr("&Contents"));
    N2 = AddSeparator(HelpMenu, "N2");
    AboutItem = AddItem(HelpMenu, "AboutItem", tr("&About..."));

    // Neither action is put in a menu; FormKeyDown triggers them with Ctrl+Alt+F6 and Ctrl+Alt+F8,
    // and only while they are enabled.
    MemoryRangeAction = new QAction(tr("Upload data range"), this);
    MemoryRangeAction->setObjectName(QStringLiteral("MemoryRangeAction"));
    ProgramDownloadAction = new QAction(tr("Download Program"), this);
    ProgramDownloadAction->setObjectName(QStringLiteral("ProgramDownloadAction"));

    // Commands whose handlers are connected by their own subsystems stay
    // disabled until then.
    for (QAction *a : {NewItem, OpenItem, SaveItem, SaveasItem, ImportItem, ExportItem, RecyItem, ParameterItem,
                       UndoItem, RedoItem, CopyItem, PasteItem, mnuPLURpt,
                       mnuDeptRpt, mnuRecyRpt, mnuDailyRpt, mnuClerkRpt, mnuCashRpt, mnuSalesRpt,
                       mnuUploadallRpt, CommsetItem, DetectportItem, TestItem, DownloadItem,
                       UploadItem, MemoryRangeAction, ProgramDownloadAction})
        a->setEnabled(false);

    // FontItem, ExitItem, AboutItem and mnuLastCollect are connected here and are left out of the
    // disabling loop above, so they work from the start.
    connect(FontItem, &QAction::triggered, this, &TMainForm::FontItemClick);
    connect(ExitItem, &QAction::triggered, this, &TMainForm::ExitItemClick);
    connect(AboutItem, &QAction::triggered, this, &TMainForm::AboutItemClick);
    connect(mnuLastCollect, &QAction::triggered, this, &TMainForm::LastCollectClick);
    // Help > Contents has no action.
}

// A toolbar button that stands in for an action. A null action gives a button that stays disabled.
QToolButton *TMainForm::AddButton(const char *name, TGlyph glyph, const QString &hint,
                                  QAction *runs)
{
    auto *button = new QToolButton(MainToolbar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(GlyphIcon(glyph));
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // Clicking a button leaves the focus on the grid, so the focus watch does not disable Copy and
    // Paste.
    button->setFocusPolicy(Qt::NoFocus);
    MainToolbar->addWidget(button);
    // The button triggers the action and follows its enabled state. It is enabled when a subsystem
    // connects the action, and disabled whenever the action is.
    if (runs) {
        connect(button, &QToolButton::clicked, runs, &QAction::trigger);
        button->setEnabled(runs->isEnabled());
        // Tied to the button as context, so the connection ends when the button is destroyed.
        connect(runs, &QAction::changed, button, [button, runs] { button->setEnabled(runs->isEnabled()); });
    } else {
        button->setEnabled(false);
    }
    return button;
}

// Undo and Redo stay disabled from BuildMenus until the stack reports that it can undo or redo.
void TMainForm::ConnectEditCommands()
{
    TTableHistory *history = FileCommands->History;
    connect(UndoItem, &QAction::triggered, FileCommands, &TItemFileCommands::UndoClick);
    connect(RedoItem, &QAction::triggered, FileCommands, &TItemFileCommands::RedoClick);
    // The signal's bool goes straight into setEnabled, so the menu item always matches the stack.
    connect(history->Stack(), &QUndoStack::canUndoChanged, UndoItem, &QAction::setEnabled);
    connect(history->Stack(), &QUndoStack::canRedoChanged, RedoItem, &QAction::setEnabled);
    connect(CopyItem, &QAction::triggered, this, [this] {
        if (TItemGrid *grid = FocusedGrid())
            grid->CopySelection();
    });
    connect(PasteItem, &QAction::triggered, this, [this] {
        if (TItemGrid *grid = FocusedGrid())
            grid->Paste();
    });
    // The handle is kept so the destructor can cut this connection before the grids that
    // FocusedGrid reads are destroyed.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // an open menu takes the focus for a while: the grid keeps its commands
        if (now && now->window()->windowType() == Qt::Popup)
            return;
        // Copy and Paste are disabled whenever the focus leaves both grids, including to nowhere.
        const bool onGrid = FocusedGrid() != nullptr;
        CopyItem->setEnabled(onGrid);
        PasteItem->setEnabled(onGrid);
    });
}

// Finds the grid that has the focus, either the grid itself or a child inside it, such as a cell
// editor. Returns null when no widget has the focus or the focus is elsewhere; the PLU grid is
// checked first.
TItemGrid *TMainForm::FocusedGrid() const
{
    QWidget *focus = QApplication::focusWidget();
    for (TItemGrid *grid : {PLUGrid, DeptmentGrid})
        if (focus && (focus == grid || grid->isAncestorOf(focus)))
            return grid;
    return nullptr;
}

// Fixed to the top area and not movable or floatable, so PlaceLogo's right-end placement always
// applies.
void TMainForm::BuildToolbar()
{
    MainToolbar = new QToolBar(tr("Main"), this);
    MainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    MainToolbar->setMovable(false);
    MainToolbar->setFloatable(false);
    MainToolbar->setAllowedAreas(Qt::TopToolBarArea);
    MainToolbar->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, MainToolbar);

    NewBtn = AddButton("NewBtn", TGlyph::New, tr("New"), NewItem);
    OpenBtn = AddButton("OpenBtn", TGlyph::Open, tr("Open"), OpenItem);
    SaveBtn = AddButton("SaveBtn", TGlyph::Save, tr("Save"), SaveItem);
    MainToolbar->addSeparator();
    PreferencesBtn = AddButton("PreferencesBtn", TGlyph::Preferences, tr("Preferences"), ParameterItem);
    CommBtn = AddButton("CommBtn", TGlyph::Comm, tr("Communication setting"), CommsetItem);
    MainToolbar->addSeparator();
    TestBtn = AddButton("TestBtn", TGlyph::Test, tr("Test"), TestItem);
    DownLoadBtn = AddButton("DownLoadBtn", TGlyph::Download, tr("Download data"), DownloadItem);
    UploadBtn = AddButton("UploadBtn", TGlyph::Upload, tr("Upload data"), UploadItem);
    // No action stands behind this button, so AddButton disables it, and it is hidden as well.
    ReportBtn = AddButton("ReportBtn", TGlyph::Report, tr("Upload report"), nullptr);
    SetButtonVisible(ReportBtn, false);
    MainToolbar->addSeparator();
    ExitBtn = AddButton("ExitBtn", TGlyph::Exit, tr("Exit"), ExitItem);

    // The logo is kept at the right end of the top area, 2 pixels from it
    // (PlaceLogo, on every resize of the toolbar).
    Image1 = new QLabel(MainToolbar);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(LogoPixmap(QSize(105, 26)));
    Image1->setFixedSize(105, 26);
    // The filter catches the toolbar's resizes and moves, so the logo follows its right end.
    MainToolbar->installEventFilter(this);
}

// Example: a toolbar 800 wide and 34 high puts the logo at x = 800 − 105 − 2 = 693 and y = (34 −
// 26) / 2 = 4. A toolbar shorter than 26 pixels gives y = 0, not a negative value.
void TMainForm::PlaceLogo()
{
    Image1->move(MainToolbar->width() - Image1->width() - 2,
                 std::max(0, (MainToolbar->height() - Image1->height()) / 2));
    // Drawn above toolbar widgets that could overlap it in a narrow window.
    Image1->raise();
}

// A button that is not on MainToolbar matches no action, and nothing changes.
void TMainForm::SetButtonVisible(QToolButton *button, bool visible)
{
    // A toolbar shows and hides its widgets through their actions.
    for (QAction *action : MainToolbar->actions())
        if (MainToolbar->widgetForAction(action) == button)
            action->setVisible(visible);
}

// The label and grid pointers are written into the caller's members through the reference
// parameters.
QWidget *TMainForm::BuildGridPane(const QString &caption, const char *labelName,
                                  const char *gridName, TItemTableModel *table,
                                  TCaptionLabel *&label, TItemGrid *&grid)
{
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label = new TCaptionLabel(caption, pane);
    label->setObjectName(QLatin1String(labelName));
    grid = new TItemGrid(pane);
    grid->setObjectName(QLatin1String(gridName));
    grid->SetTable(table);
    layout->addWidget(label);
    // Stretch 1 gives the grid all the spare height; the caption keeps its own height.
    layout->addWidget(grid, 1);
    return pane;
}

// Builds both tables, their grids, the horizontal splitter and the vertical splitter over the
// report panel. The constructor's ResetTable calls and FileCommands depend on the members set
// here.
void TMainForm::BuildItemArea()
{
    PLUTable = new TItemTableModel(igPLU, this);
    // Both tables use the run's code page from FContext.
    PLUTable->SetCodec(FContext.Codec);
    PLUTable->setObjectName(QStringLiteral("PLUTable"));
    DeptmentTable = new TItemTableModel(igDepartment, this);
    DeptmentTable->SetCodec(FContext.Codec);
    DeptmentTable->setObjectName(QStringLiteral("DeptmentTable"));

    // The department pane must be splitter index 1; FitGridPanes, DeptWidthMax and PlaceGridSplit
    // read its width from sizes().value(1).
    QWidget *left = BuildGridPane(tr("PLU"), "PLULBL", "PLUGrid", PLUTable, PLULBL, PLUGrid);
    QWidget *right = BuildGridPane(tr("Department"), "DeptLBL", "DeptmentGrid", DeptmentTable,
                                   DeptLBL, DeptmentGrid);
    // A refused entry says in the status bar what its cell accepts, until
    // the cell passes or gets its text back; a paste says what it did.
    for (TItemGrid *grid : {PLUGrid, DeptmentGrid}) {
        connect(grid, &TItemGrid::RefusalExplained, this, [this](const QString &text) {
            FCellHint = text;
            Status1->showMessage(text);
        });
        connect(grid, &TItemGrid::HintWithdrawn, this, [this] {
            // The status bar is cleared only if it still shows this hint, so a later result that
            // replaced the hint stays.
            if (!FCellHint.isEmpty() && Status1->currentMessage() == FCellHint)
                Status1->clearMessage();
            FCellHint.clear();
        });
        // A grid's result, such as what a paste did, stays in the status bar until the next
        // message.
        connect(grid, &TItemGrid::ResultReady, this, &TMainForm::ShowMessage);
    }

    // The splitter calls PlaceGridSplit on each resize.
    HSplitter = new TGridSplitter(this);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    HSplitter->setHandleWidth(2);
    HSplitter->setChildrenCollapsible(false);
    HSplitter->addWidget(left);
    HSplitter->addWidget(right);
    // When the window widens or narrows, the change goes to the PLU side; PlaceGridSplit then
    // restores the department width within its share.
    HSplitter->setStretchFactor(0, 1);
    HSplitter->setStretchFactor(1, 0);
    // Starting sizes before the first showing; FDeptWidth is still 0, so PlaceGridSplit leaves
    // them until FitGridPanes sets a width.
    right->resize(400, right->height());
    HSplitter->setSizes({600, 400});
    // A width the user drags is kept (in SYSTEM.CFG, a moment after the
    // drag ends) and given again at the next start.
    FSplitSaver = new QTimer(this);
    // Single shot and restarted at each move, so a drag writes SYSTEM.CFG once, 500 ms after its
    // last move.
    FSplitSaver->setSingleShot(true);
    FSplitSaver->setInterval(500);
    connect(FSplitSaver, &QTimer::timeout, this, &TMainForm::KeepGridSplit);
    // Example: the area is 1000 wide and the department side is dragged to 500. The cap is 400, so
    // the sizes become 600 and 400, and 400 is the width that is kept.
    connect(HSplitter, &QSplitter::splitterMoved, this, [this] {
        FDeptWidth = HSplitter->sizes().value(1);
        if (FDeptWidth > DeptWidthMax())
            PlaceGridSplit();
        // Read again after a possible clamp, so the saved width is the one actually shown.
        FDeptWidth = HSplitter->sizes().value(1);
        FSplitSaver->start();
    });

    pnlOwn = new TSizePanel(this);
    pnlOwn->setObjectName(QStringLiteral("pnlOwn"));
    LabelEffect1 = pnlOwn->Caption();
    LabelEffect1->setObjectName(QStringLiteral("LabelEffect1"));
    LabelEffect1->setText(tr("Report"));
    QFont captionFont(QStringLiteral("Serif"));
    captionFont.setStyleHint(QFont::Serif);
    captionFont.setPointSize(12);
    captionFont.setBold(true);
    LabelEffect1->setFont(captionFont);
    LabelEffect1->setStyleSheet(QStringLiteral("color: darkcyan"));

    VSplitter = new QSplitter(Qt::Vertical, this);
    VSplitter->setObjectName(QStringLiteral("ItemArea"));
    VSplitter->setChildrenCollapsible(false);
    VSplitter->addWidget(HSplitter);
    VSplitter->addWidget(pnlOwn);
    VSplitter->setStretchFactor(0, 1);
    VSplitter->setStretchFactor(1, 0);
    // The grids may be covered wholly by the open panel (the handle brings
    // them back); the panel itself never collapses below its bar.
    VSplitter->setCollapsible(0, true);
    VSplitter->setCollapsible(1, false);
    // Open, the panel covers the item grids (the handle can pull them back);
    // closed, the grids get the whole area again and the panel shows just
    // its bar.
    connect(pnlOwn, &TSizePanel::OpenChanged, this, [this](bool open) {
        // All the height goes to one pane; the non-collapsible panel still keeps its bar when
        // given 0.
        const int total = VSplitter->height();
        VSplitter->setSizes(open ? QList<int>{0, total} : QList<int>{total, 0});
    });
    setCentralWidget(VSplitter);
}

// FormShow runs once, at the first showing only; a hide and a later show repeat nothing.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Runs the first-showing steps in order: translation, column fitting, the department width, the
// start-up messages and the collection line. FirstShown is emitted last.
void TMainForm::FormShow()
{
    // The language file replaces the texts of every window, then the columns
    // are fitted to the (possibly translated) titles.
    ApplyLanguageFile(*this);
    // Columns are fitted before FitGridPanes, because NaturalWidth depends on the fitted columns.
    PLUGrid->FitColumns();
    DeptmentGrid->FitColumns();
    FitGridPanes();
    // settings of SYSTEM.CFG that could not be used, with what is used instead
    QStringList warnings = FStartProblems;
    for (const TSettingWarning &w : FContext.TakeSettingWarnings())
        warnings << AppTexts.SettingUnusable.arg(SettingPlace(w), w.UsedInstead);
    if (!warnings.isEmpty())
        ShowMessage(warnings.join(QLatin1Char(' ')));
    // in the language just applied
    ShowLastCollection();
    // Set after the start-up messages, so they do not push the collection line aside; later
    // messages will.
    FStarted = true;
    emit FirstShown();
}

// Also runs after a font change, and then reads the remembered width again. A width saved from a
// drag therefore beats the new natural width.
void TMainForm::FitGridPanes()
{
    // The department side is the width the user chose last, or 400 pixels,
    // or as wide as its grid needs to show every column without a scroll
    // bar; the PLU grid fills the rest.
    QWidget *pane = HSplitter->widget(1);
    // The space the pane adds around its grid, so the natural width covers the whole pane.
    const int margins = pane->width() - DeptmentGrid->width();
    // Example: NaturalWidth 350 with 2 pixels of margin gives max(400, 352) = 400; a width of 520
    // would give 522.
    const int natural = std::max(400, DeptmentGrid->NaturalWidth() + margins);
    FDeptWidth = ReadRememberedSize(FContext, kDeptWidthKey, natural);
    // A stored width of 0 or less counts as none.
    if (FDeptWidth <= 0)
        FDeptWidth = natural;
    // Clamped there to at most 40% of the area.
    PlaceGridSplit();
}

// Returns the widest allowed department side, 40% of both panes together.
int TMainForm::DeptWidthMax() const
{
    const QList<int> sizes = HSplitter->sizes();
    // Integer division: a total of 1001 gives 400.
    return (sizes.value(0) + sizes.value(1)) * kDeptShareMaxPercent / 100;
}

void TMainForm::PlaceGridSplit()
{
    if (FDeptWidth <= 0)
        return;  // before the first showing the splitter sizes itself
    // Sums both panes, so the total does not depend on which side was dragged.
    const QList<int> sizes = HSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int right = std::min(FDeptWidth, DeptWidthMax());
    // Skipped before layout (total 0) and when the width already matches, so most resizes change
    // nothing.
    if (total > 0 && sizes.value(1) != right)
        HSplitter->setSizes({total - right, right});
}

// Saves FDeptWidth under kDeptWidthKey in SYSTEM.CFG, normally when FSplitSaver times out.
void TMainForm::KeepGridSplit()
{
    // Stopped so a direct call does not leave a second write pending.
    FSplitSaver->stop();
    try {
        WriteRememberedSize(FContext, kDeptWidthKey, FDeptWidth);
    } catch (const EAppError &e) {
        ShowMessage(e.Message());
    }
}

// The dialog starts from the PLU grid's font, and the chosen font goes to both grids.
void TMainForm::FontItemClick()
{
    bool ok = false;
    // ok stays false when the user cancels, and then nothing changes.
    const QFont font = QFontDialog::getFont(&ok, PLUGrid->font(), this, AppTexts.FontTitle);
    if (!ok)
        return;
    PLUGrid->setFont(font);
    DeptmentGrid->setFont(font);
    PLUGrid->FitColumns();
    DeptmentGrid->FitColumns();
    // Refits the department width for the new column widths.
    FitGridPanes();
}

void TMainForm::AboutItemClick() { AboutBox->exec(); }

void TMainForm::ExitItemClick() { close(); }

// Handles the hidden keys; the caller eats the key whenever this returns true.
bool TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Both Ctrl and Alt must be held; any other modifier, such as Shift, is ignored.
    if (!modifiers.testFlag(Qt::ControlModifier) || !modifiers.testFlag(Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_F3:
        // Fills both tables with sample rows; no enabled state guards this key.
        FillSampleData(*PLUTable, *DeptmentTable);
        return true;
    case Qt::Key_F6:
        // The key is consumed even while the action is disabled, so it never reaches the focused
        // control.
        if (MemoryRangeAction->isEnabled())
            MemoryRangeAction->trigger();
        return true;
    case Qt::Key_F8:
        if (ProgramDownloadAction->isEnabled())
            ProgramDownloadAction->trigger();
        return true;
    default:
        return false;
    }
}

// Watches the toolbar for the logo and every widget of the application for the hidden keys.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A move also repositions the logo, because its place depends on the toolbar's geometry.
    if (watched == MainToolbar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceLogo();
    // The hidden keys are seen before the focused control, but only while
    // the main window itself is the active window.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        // Only key presses aimed at a widget inside this window reach FormKeyDown; keys in dialogs
        // pass through untouched.
        auto *key = static_cast<QKeyEvent *>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    // Every other event goes on to the base class and its target.
    return QMainWindow::eventFilter(watched, event);
}

// Example: port 3 with a valid rate index shows that port's name and the rate from LineRates.
// Without a port, the no-port text is shown.
void TMainForm::ShowPortStatus()
{
    const int index = FContext.BaudRateIndex;
    // An index outside the table shows a rate of 0.
    const int rate = index >= 0 && index < LineRateCount ? LineRates[index] : 0;
    PortLabel->setText(FContext.PortNumber > 0 ? AppTexts.PortStatus.arg(ComPortName(FContext.PortNumber)).arg(rate)
                                      : AppTexts.NoPort);
}

// A missing file gives an invalid time and a size of −1, which are compared like any other values.
void TMainForm::ShowLastCollection()
{
    const QString path = CollectLogPath(FContext.ProgramDir());
    const QFileInfo info(path);
    const QDateTime time = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // The file is parsed again only when its time or size changed since the last good read, or
    // when that read failed.
    if (!FCollectRead || time != FCollectTime || size != FCollectSize) {
        FLastRun.reset();
        FCollectError.clear();
        try {
            FLastRun = LastCollectRun(path);
            FCollectRead = true;
            FCollectAside = false;  // a new run is news
            FCollectTime = time;
            FCollectSize = size;
        } catch (const EAppError &e) {
            FCollectRead = false;  // tried again at the next look
            FCollectError = e.Message();
        }
    }
    // With no run and no error, the text stays empty and the label is hidden.
    QString text, hint;
    // The same line becomes the tooltip, so a line cut off in the status bar can still be read
    // whole.
    if (FLastRun)
        text = hint = CollectStatusLine(*FLastRun, QDateTime::currentDateTime());
    else if (!FCollectError.isEmpty()) {
        text = AppTexts.CollectUnreadable;
        hint = FCollectError;
    }
    // The label text is set on every call, so "today" and "yesterday" follow the clock even when
    // the file was not read again.
    CollectLabel->setText(text);
    CollectLabel->setToolTip(hint);
    // Hidden while a status message has pushed it aside.
    CollectLabel->setVisible(!text.isEmpty() && !FCollectAside);
}

// Reads the record again first, so the box or summary matches the file as it is now.
void TMainForm::LastCollectClick()
{
    ShowLastCollection();
    // No run gives one of two boxes: the read error when the file could not be read, otherwise the
    // information that none has run, with the record's path in native separators.
    if (!FLastRun) {
        if (!FCollectError.isEmpty())
            ShowMessageBox(this, QMessageBox::Warning, ReportPageTexts.ErrorCaption, FCollectError);
        else
            ShowMessageBox(this, QMessageBox::Information, AppTexts.CollectTitle,
                           AppTexts.CollectNone.arg(QDir::toNativeSeparators(CollectLogPath(FContext.ProgramDir()))));
        return;
    }
    // Made at the first use and kept for later calls.
    if (!CollectDlg)
        CollectDlg = new TCollectDlg(FContext, this);
    // Given the current time, like the status line, to tell relative days.
    CollectDlg->SetRun(*FLastRun, QDateTime::currentDateTime());
    CollectDlg->exec();
}

// A result stays until the next message replaces it.
void TMainForm::ShowMessage(const QString &text) { Status1->showMessage(text); }
