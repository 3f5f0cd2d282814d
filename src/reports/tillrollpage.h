#pragma once
// The drawn report pages (daily, cashier, cash): the report read into
// ReportBuffer and painted as a till roll on the surface pbCnt (450 x 2000
// pixels at (10, 10) in a scroll box), and printed on paper.

#include "reports/reportform.h"
#include "reports/tillroll.h"

#include <QWidget>

class QScrollArea;
class TSummaryModel;
class TSummaryView;
class TTillRollPage;
class TRollCanvas;

// The drawing surface: repaints from the page's report whenever asked.
class TRollSurface : public QWidget {
    Q_OBJECT
public:
    explicit TRollSurface(TTillRollPage &page, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TTillRollPage &FPage;
};

class TTillRollPage : public TReportForm {
    Q_OBJECT
public:
    static constexpr int ReportBufferSize = 8192;

    TTillRollPage(TReportPage page, TTillReport report, TReportHost &host, QWidget *parent = nullptr);

    QScrollArea *ScrollBox1;
    TRollSurface *pbCnt;
    // Show selected report: the summary dataset and its table on pnlShowSelect.
    TSummaryModel *dxShowSelect;
    TSummaryView *SummaryView;

    // The report last read (8192 bytes, zeros past the file's end) and
    // whether one has been read.
    const QByteArray &ReportBuffer() const { return FReportBuffer; }
    bool HasReport() const { return FHasReport; }

    // The summary while it shows, else the report shown as its figures.
    std::optional<TSheetData> SheetData() const override;

    // Paints the report as the surface shows it (nothing without a report).
    void PaintTo(TRollCanvas &canvas) const;
    // The lines the paper gets for the report shown (none without one).
    QList<TTillLine> PaperLines() const;

    // Sum from archive: the host asks the range, then ShowArchiveSums.
    void btnSumArchiveClick() override;
    // The archive's daily reports of the range added up in the summary
    // table, a row a period, with the range in the file label and the count
    // in the status line. An archive that cannot be read, or holds no daily
    // report of the range, is told in a box and the page stays as it was.
    void ShowArchiveSums(const TArchiveQuery &query);

    // Print: Show first, then the report shown (the one before, when the
    // current row's file is missing) to the printer the user chooses.
    void btnPrintClick() override;
    // The print scale: printer dots per inch (vertical) over the screen's.
    double PrintScale(const QPrinter &printer) const;

protected:
    void ShowFile(const QString &path, const QString &label) override;
    // The summary panel shown, dxShowSelect emptied and filled with a row
    // for each selected report.
    bool ShowSelected(const QList<TSelectedReport> &selection, QString &label, const TWalkVisit &visit) override;

private:
    // The summary panel shown with these rows (of reports, or of periods).
    void ShowSummary(QList<TSummaryRow> rows, bool periods);

    TTillReport FReport;
    QByteArray FReportBuffer;
    bool FHasReport = false;
    QString FShownId;  // RECV_ID of the report shown
    TXZRptRec FDecoded;
};
