/*
 * The widget that each report page builds on: a sortable catalogue list on the left, a stacked
 * content area on the right, and a button bar along the bottom. The catalogue model sits under a
 * sort proxy, so list rows and catalogue rows differ once the list is sorted; CurrentRow,
 * SetCurrentRow, SelectedRows and the Show selected visit map between the two. The button handlers
 * do their work inside the host's RunCommand, which shows the errors they throw. Upload fetches
 * through the host, reloads the model, makes the new row current and writes the outcome to the
 * status bar. A page supplies ShowFile and SheetData, may override ShowSelected and WriteItemSums,
 * and places its content with SetContent; the destructor saves the catalogue once more.
 */
#include "reports/reportform.h"

#include "base/errors.h"
#include "items/itemtables.h"
#include "reports/itemreport.h"
#include "reports/reportpagetexts.h"
#include "reports/reporttexts.h"
#include "reports/summaryview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcReports)

namespace {

// Not auto-default, so a button that has the focus does not take the Enter key as a default button
// would.
QPushButton *AddButton(QWidget *bar, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// Each page's widget name; an out-of-range page gets "frmRpt".
const char *PageName(TReportPage page)
{
    switch (page) {
    case rpPLU: return "frmXPLURpt";
    case rpDepartment: return "frmDepRpt";
    case rpRecycling: return "frmRecyRpt";
    case rpDaily: return "frmXRpt";
    case rpCashier: return "frmClerkRpt";
    case rpCash: return "frmCashRpt";
    }
    return "frmRpt";
}

// The list's minimum width in pixels, also its starting size in the splitter.
constexpr int ListWidth = 185;

// A result and what else there is to say about it, in one status line.
QString Joined(const QString &result, const QString &more)
{
    // "Upload cancelled" with an empty second text stays as it is; with "kept 5 bytes" it becomes
    // "Upload cancelled. kept 5 bytes".
    return more.isEmpty() ? result : result + QStringLiteral(". ") + more;
}

}  // namespace

TReportForm::TReportForm(TReportPage page, TReportHost &host, QWidget *parent)
    : QWidget(parent), FHost(host), FPage(page)
{
    setObjectName(QLatin1String(PageName(page)));
    const TReportTexts &t = ReportTexts;

    // the catalogue list, sorted by a click on a column title
    auto *left = new QWidget(this);
    Label1 = new QLabel(t.sRptList, left);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The model reads the page's catalogue in the store, and the proxy gives the list its sort
    // order.
    FModel = new TCatalogModel(host.Store().Catalog(PageCatalog(page)), this);
    FSorted = new QSortFilterProxyModel(this);
    FSorted->setSourceModel(FModel);
    // Sorting compares the EditRole values the model gives, not the displayed text.
    FSorted->setSortRole(Qt::EditRole);
    dxDBGrid1 = new QTableView(left);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setModel(FSorted);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts only from the edit key, because a double click shows the report instead.
    dxDBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    dxDBGrid1->verticalHeader()->hide();
    // Fixed row height: the font's height plus four pixels.
    dxDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dxDBGrid1->verticalHeader()->setDefaultSectionSize(dxDBGrid1->fontMetrics().height() + 4);
    dxDBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // the file's order at first
    dxDBGrid1->setSortingEnabled(true);
    dxDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dxDBGrid1->setWordWrap(false);
    UseClearScrollThumbs(dxDBGrid1);
    // The list is refitted whenever the model is reset, loses rows or changes data.
    connect(FModel, &QAbstractItemModel::modelReset, this, &TReportForm::FitListColumns);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TReportForm::FitListColumns);
    connect(FModel, &QAbstractItemModel::dataChanged, this, &TReportForm::FitListColumns);
    // The filter turns Enter on the list into Show.
    dxDBGrid1->installEventFilter(this);
    connect(dxDBGrid1, &QTableView::doubleClicked, this, [this] { btnShowClick(); });
    // A catalogue the model cannot save is reported through the host's error box.
    connect(FModel, &TCatalogModel::SaveFailed, this, [this](const QString &text) { FHost.Error(text); });
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    leftLayout->addWidget(Label1);
    leftLayout->addWidget(dxDBGrid1, 1);

    // the content side: its caption and the file shown, then the content
    auto *right = new QWidget(this);
    Label2 = new QLabel(t.sContent, right);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblFile = new QLabel(right);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(Label2);
    bar->addSpacing(12);
    bar->addWidget(lblFile, 1);
    // The summary panel goes in first; SetContent later puts the page's content in front of it at
    // index 0.
    pnlContent = new QStackedWidget(right);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    pnlShowSelect = new QWidget(pnlContent);
    pnlShowSelect->setObjectName(QStringLiteral("pnlShowSelect"));
    pnlContent->addWidget(pnlShowSelect);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(pnlContent, 1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(left);
    Splitter1->addWidget(right);
    // Only the content side grows when the form is resized.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // 1000 is only a starting size; FitListColumns sets the real split.
    Splitter1->setSizes({ListWidth, 1000});
    // After any move by the user the list is no longer sized automatically.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { FListSized = true; });
    FitListColumns();

    // the button bar along the bottom
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    btnShow = AddButton(buttons, "btnShow", t.sbtnShow);
    btnDelete = AddButton(buttons, "btnDelete", t.sbtnDelete);
    btnShowSelect = AddButton(buttons, "btnShowSelect", t.sShowSelect);
    // Item pages get neither Sum from archive nor Print. The archive button shows only when the
    // host has an archive, and its tooltip gives the shortcut in the platform's own notation.
    btnSumArchive = IsItemReport(page) ? nullptr : AddButton(buttons, "btnSumArchive", ReportPageTexts.SumArchive);
    if (btnSumArchive) {
        btnSumArchive->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
        btnSumArchive->setToolTip(
            ReportPageTexts.SumArchiveHint.arg(btnSumArchive->shortcut().toString(QKeySequence::NativeText)));
        btnSumArchive->setVisible(host.HasArchive());
    }
    btnUpload = AddButton(buttons, "btnUpload", t.sbtnUpload);
    btnPrint = IsItemReport(page) ? nullptr : AddButton(buttons, "btnPrint", t.sbtnPrint);
    btnExport = AddButton(buttons, "btnExport", t.sbtnExport);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(2, 2, 2, 2);
    buttonLayout->addWidget(btnShow);
    buttonLayout->addWidget(btnDelete);
    buttonLayout->addWidget(btnShowSelect);
    if (btnSumArchive)
        buttonLayout->addWidget(btnSumArchive);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(btnUpload);
    if (btnPrint)
        buttonLayout->addWidget(btnPrint);
    buttonLayout->addWidget(btnExport);
    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnShowSelect, &QPushButton::clicked, this, [this] { btnShowSelectClick(); });
    if (btnSumArchive)
        connect(btnSumArchive, &QPushButton::clicked, this, [this] { btnSumArchiveClick(); });
    connect(btnUpload, &QPushButton::clicked, this, [this] { btnUploadClick(); });
    if (btnPrint)
        connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // Export is only passed on as a signal; the main window does the export.
    connect(btnExport, &QPushButton::clicked, this, &TReportForm::ExportClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(buttons);
}

// Errors are logged and not rethrown, since a destructor must not throw.
TReportForm::~TReportForm()
{
    // Every change has been written when it was made; this is the last word.
    try {
        FHost.Store().SaveReportCatalog(PageCatalog(FPage));
    } catch (const EAppError &e) {
        qCWarning(lcReports) << e.Message();
    }
}

// FContent is kept so HideSummary can bring it back over the summary panel.
void TReportForm::SetContent(QWidget *content)
{
    FContent = content;
    pnlContent->insertWidget(0, content);
    pnlContent->setCurrentWidget(content);
}

void TReportForm::FitListColumns()
{
    dxDBGrid1->resizeColumnsToContents();
    if (FListSized)
        return;
    // Until the user moves the splitter the list is as wide as the columns
    // that tell the reports apart (number, date and time of the fetch and
    // the register's number), 185 pixels at least; the others scroll.
    int width = 2 * dxDBGrid1->frameWidth() + dxDBGrid1->verticalScrollBar()->sizeHint().width();
    for (int c = TCatalogModel::ColRecvId; c <= TCatalogModel::ColReportNo; ++c)
        width += dxDBGrid1->columnWidth(c);
    // The list takes the larger of 185 and the fitted width, and the right side gets the rest of
    // the current total but at least 1000. With a total of 1200 and a fitted width of 240, the
    // sizes asked for are 240 and 1000.
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int left = std::max(ListWidth, width);
    Splitter1->setSizes({left, std::max(total - left, 1000)});
}

// Does nothing when the catalogue is already open. Opening runs inside RunCommand, so an error is
// shown and the reload below still runs. Warnings such as a catalogue kept as .bak go to the
// host's warning box.
void TReportForm::OpenCatalog()
{
    TReportStore &store = FHost.Store();
    const TCatalogId id = PageCatalog(FPage);
    if (store.Catalog(id).IsOpen())
        return;
    FHost.RunCommand([this, &store, id] {
        store.OpenReportCatalog(id, [this](const QString &text) { FHost.Warning(text); });
    });
    FModel->Reload();
    if (FModel->rowCount() > 0)
        SetCurrentRow(0);
}

void TReportForm::HideSummary()
{
    if (FContent)
        pnlContent->setCurrentWidget(FContent);
}

// Maps the list's current index back to the catalogue. With rows but no current index it gives 0,
// the first catalogue row, not -1.
int TReportForm::CurrentRow() const
{
    if (FModel->rowCount() == 0)
        return -1;
    const QModelIndex current = FSorted->mapToSource(dxDBGrid1->currentIndex());
    return current.isValid() ? current.row() : 0;
}

// An out-of-range row, such as -1, gives an invalid index, and then nothing changes.
void TReportForm::SetCurrentRow(int row)
{
    const QModelIndex index = FSorted->mapFromSource(FModel->index(row, TCatalogModel::ColRecvId));
    if (!index.isValid())
        return;
    dxDBGrid1->setCurrentIndex(index);
    dxDBGrid1->scrollTo(index);
}

bool TReportForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list shows the report, as a double click does (not the
    // Enter that ends an edit, which comes from the editor with the focus).
    if (watched == dxDBGrid1 && event->type() == QEvent::KeyPress && QApplication::focusWidget() == dxDBGrid1) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnShowClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TReportForm::btnShowClick()
{
    // The summary panel is hidden even when nothing can be shown.
    HideSummary();
    const int row = CurrentRow();
    if (row < 0)
        return;
    const TCatalogRow &entry = FModel->Catalog().Row(row);
    const QString path = entry.RecvFile;
    const QString label = QString::number(entry.RecvId) + QStringLiteral("  ") + path;
    if (!QFile::exists(path)) {
        QString text = ReportTexts.sFileNoExists;
        // The message's %s is replaced by the missing path.
        FHost.Information(text.replace(QStringLiteral("%s"), path), ReportTexts.sInfo);
        return;
    }
    FHost.RunCommand([this, &path, &label] { ShowFile(path, label); });
}

void TReportForm::btnDeleteClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (!FHost.Confirm(ReportTexts.sDelCfm, ReportTexts.sCfm))
        return;
    // row is a catalogue row, so the deletion does not depend on how the list is sorted.
    FHost.RunCommand([this, row] { FModel->DeleteRow(row); });
}

void TReportForm::btnUploadClick()
{
    // Remembered so the list can go back to this row when the fetch adds none.
    const int before = CurrentRow();
    FHost.RunCommand([this, before] {
        const TFetchResult result = FHost.Upload(FPage);
        FModel->Reload();
        // the new row becomes current; without one the list stays where it was
        const int row = result.RecvId > 0 ? FModel->Catalog().IndexOf(result.RecvId) : -1;
        SetCurrentRow(row >= 0 ? row : before);
        const TReportPageTexts &t = ReportPageTexts;
        switch (result.Result) {
        case erDone:
            // the archive's word after the fetch's: "...; archived" or "...; not archived: why"
            FHost.ShowResult(t.UploadDone.arg(result.RecvId).arg(QDir::toNativeSeparators(result.Path))
                             + (result.Stored.Text.isEmpty() ? QString() : QStringLiteral("; ") + result.Stored.Text.simplified()));
            break;
        case erCancelled: FHost.ShowResult(Joined(t.UploadCancelled, result.PartialMessage())); break;
        // Both results use the failure text; for erPortNotOpened Failure holds the port's name and
        // reason.
        case erPortNotOpened:
        case erFailed: FHost.ShowResult(Joined(t.UploadFailed.arg(result.Failure), result.PartialMessage())); break;
        }
    });
}

QList<int> TReportForm::SelectedRows() const
{
    QList<int> listRows;
    for (const QModelIndex &index : dxDBGrid1->selectionModel()->selectedRows())
        listRows << index.row();
    // The selected list rows are sorted first, so the catalogue rows come back in list order, not
    // catalogue order.
    std::sort(listRows.begin(), listRows.end());
    QList<int> rows;
    for (int r : listRows)
        rows << FSorted->mapToSource(FSorted->index(r, 0)).row();
    return rows;
}

bool TReportForm::ShowSelected(const QList<TSelectedReport> &selection, QString &label, const TWalkVisit &visit)
{
    // An empty selection has nothing to sum and counts as done.
    if (selection.isEmpty())
        return true;
    // The sums start from the status of the report shown last. An empty result leaves FStatus and
    // the grid unchanged.
    const std::optional<TItemSums> sums = SumItemReports(FPage, selection, label, Codec(), visit, FStatus);
    if (!sums)
        return false;  // an empty file: the grid stays as it was
    FStatus = sums->Status;
    WriteItemSums(*sums);
    return true;
}

void TReportForm::btnShowSelectClick()
{
    const QList<int> rows = SelectedRows();
    QList<TSelectedReport> selection;
    for (int r : rows) {
        const TCatalogRow &entry = FModel->Catalog().Row(r);
        selection << TSelectedReport{entry.RecvId, entry.RecvFile};
    }
    // each row in turn becomes the list's current row; the selection stays
    const auto visit = [this, &rows](int k) {
        // Only the current index moves (NoUpdate), so the selection stays while each row is
        // reached.
        const QModelIndex index = FSorted->mapFromSource(FModel->index(rows.at(k), TCatalogModel::ColRecvId));
        dxDBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    };
    // Starts from the label shown and is written back even when summing failed or threw.
    QString label = lblFile->text();
    bool done = false;
    FHost.RunCommand([&] {
        const TWaitCursorScope wait;  // restored before an error is shown
        done = ShowSelected(selection, label, visit);
    });
    lblFile->setText(label);
    // The selection is cleared only after a finished walk, so a walk that ended early can be
    // retried on the same rows.
    if (done)
        dxDBGrid1->clearSelection();
}

QList<QStringList> TReportForm::NumberedRows(const TItemTableModel &grid)
{
    QList<QStringList> rows;
    // Row 0 is skipped and numbering starts at 1: a grid of four rows gives three rows, numbered 1
    // to 3, each number followed by that row's cells.
    for (int n = 1; n < grid.RowCount(); ++n)
        rows << (QStringList{QString::number(n)} + grid.Row(n));
    return rows;
}
