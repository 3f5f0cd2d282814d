#pragma once
// What the six report pages share: the button bar (Show, Delete, Show
// selected report at the left, Upload and on the drawn pages Print at the
// right), the catalogue list of the page (185 pixels, its caption above), a
// splitter, the content bar (Label2, lblFile) and the content area that each
// page fills. Show, Delete and Upload work the same on every page; what
// Show does with the file is the page's own (ShowFile).
//
// A page talks to its surroundings through TReportHost: message boxes, the
// printer choice, the register fetch, the report store and the item tables
// that a report may go into. A page keeps what it read (the status block of
// the report shown, its records); nothing of it is program-wide.

#include "base/sheetdata.h"
#include "reports/archivequery.h"
#include "reports/catalogmodel.h"
#include "reports/reportfetch.h"
#include "reports/reportpagetexts.h"
#include "reports/reportrecords.h"
#include "reports/reportsummary.h"
#include "reports/waitcursor.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QStackedWidget;
class QTableView;
class TItemTableModel;

class TReportHost {
public:
    virtual ~TReportHost() = default;
    // Runs a command; a file, conversion or printer error it throws is shown.
    virtual void RunCommand(const std::function<void()> &command) = 0;
    virtual void Information(const QString &text, const QString &caption) = 0;
    // Something the user must know that stops nothing (a catalogue kept as
    // .bak). A host without its own warning box shows it as information
    // under the caption "Warning".
    virtual void Warning(const QString &text) { Information(text, ReportPageTexts.WarningCaption); }
    virtual void Error(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool Confirm(const QString &text, const QString &caption) = 0;
    // The print dialog (a printer, or a PDF file where none is installed);
    // false when the user cancels.
    virtual bool ChoosePrinter(QPrinter &printer) = 0;
    // Fetches the page's report from the register and stores it (progress
    // dialog on the way). May throw EFileError.
    virtual TFetchResult Upload(TReportPage page) = 0;
    virtual TReportStore &Store() = 0;
    // The result of a command for the status bar ("Report 3 printed").
    virtual void ShowResult(const QString &text) = 0;
    // A recycling report was shown: its entries are to become the recycling
    // table the editor shows and Download sends, as a step the user can
    // undo. A host without item tables leaves it.
    virtual void RecyclingReportRead(const TRecyTable &) {}
    // Sum from archive: the range and grouping the user chooses (nullopt:
    // cancelled, or a host without an archive), and the archive's sums over
    // it. SumArchive throws EAppError naming the archive and the reason when
    // it cannot be read.
    virtual bool HasArchive() const { return false; }
    virtual std::optional<TArchiveQuery> ChooseArchiveRange() { return std::nullopt; }
    virtual TArchiveSums SumArchive(const TArchiveQuery &) { return {}; }
};

class TReportForm : public QWidget {
    Q_OBJECT
public:
    TReportForm(TReportPage page, TReportHost &host, QWidget *parent = nullptr);
    // Saves the page's catalogue.
    ~TReportForm() override;

    TReportPage Page() const { return FPage; }
    TCatalogModel *Catalog() const { return FModel; }

    QPushButton *btnShow, *btnDelete, *btnShowSelect, *btnUpload, *btnPrint;
    // Export: the report shown, or the summary, to a spreadsheet file (the
    // main window answers ExportClicked).
    QPushButton *btnExport;
    // Sum from archive... (Ctrl+Shift+A) on the daily, cashier and cash
    // pages, nullptr on the others.
    QPushButton *btnSumArchive;
    QLabel *Label1, *Label2, *lblFile;
    QTableView *dxDBGrid1;
    QSplitter *Splitter1;
    // The content area: the page's content, and the summary panel
    // pnlShowSelect over the same place (shown by Show selected report).
    QStackedWidget *pnlContent;
    QWidget *pnlShowSelect;

    // The menu command's part of the page: the catalogue opened (loaded on
    // first use), and the summary panel hidden.
    void OpenCatalog();
    void HideSummary();

    // The catalogue row current in the list (in catalogue order), -1 when
    // the catalogue is empty.
    int CurrentRow() const;
    // Makes the catalogue row current in the list.
    void SetCurrentRow(int row);
    // The list's columns as wide as their titles and contents.
    void FitListColumns();

    // Commands of the buttons, each shown to the user as it ends.
    void btnShowClick();
    void btnDeleteClick();
    void btnUploadClick();
    virtual void btnPrintClick() {}
    // Show selected report: the selected rows in list order combined (the
    // summary table, or the item grid summed), the file label "first -----
    // last", the selection cleared after. The hourglass cursor shows meanwhile.
    void btnShowSelectClick();
    // Sum from archive: a range asked, the archive's daily reports of it
    // added up in the summary table.
    virtual void btnSumArchiveClick() {}
    // The catalogue rows selected in the list, in list order.
    QList<int> SelectedRows() const;

    // What the page shows as a spreadsheet table (the report shown, or the
    // summary while it shows); nullopt when it shows no report. May throw
    // EConvertError for a report whose digits cannot be read.
    virtual std::optional<TSheetData> SheetData() const = 0;
    // The status block of the report shown last (a default status before
    // the first); it governs that report's records and starts Show selected
    // report's sums.
    const TEcrStatus &Status() const { return FStatus; }

protected:
    // Shows the report file (it exists); label: the RECV_ID text, two
    // spaces and the path, for lblFile when the page shows the file.
    virtual void ShowFile(const QString &path, const QString &label) = 0;
    // The page's content widget, placed once by the page's constructor.
    void SetContent(QWidget *content);
    // Show selected report's part of the page: the selection walked (visit
    // tells each row's index as it is reached). False when the walk ended
    // early and the selection is to stay. The item pages sum their reports
    // (nothing happens without a selection) and write WriteItemSums.
    virtual bool ShowSelected(const QList<TSelectedReport> &selection, QString &label, const TWalkVisit &visit);
    virtual void WriteItemSums(const TItemSums &) {}
    // The item grid's rows 1.. with the item number first, as an item report
    // sheet takes them.
    static QList<QStringList> NumberedRows(const TItemTableModel &grid);

    TReportHost &FHost;
    // The code page of the reports' names and the separator of their numbers.
    const TTextCodec &Codec() const { return FHost.Store().Codec(); }
    TEcrStatus FStatus;

signals:
    void ExportClicked();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    TReportPage FPage;
    TCatalogModel *FModel;
    QSortFilterProxyModel *FSorted;
    QWidget *FContent = nullptr;
    bool FListSized = false;  // the user has moved the splitter
};
