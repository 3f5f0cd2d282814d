/*
 * Shows a drawn till-roll report or a summary table of reports, and exports and prints what is
 * shown. ShowFile reads a report file, decodes it into FDecoded and marks the surface for repaint;
 * TRollSurface then paints through PaintTo, which rebuilds the screen lines from FDecoded on each
 * paint. ShowSelected and ShowArchiveSums fill the summary model through ShowSummary, which
 * switches pnlContent to the summary panel. SheetData exports whichever of the two is on show, and
 * btnPrintClick reloads the current row before sending the paper lines to a printer.
 */
#include "reports/tillrollpage.h"

#include "reports/archiverangedlg.h"
#include "reports/reportpagetexts.h"
#include "reports/reportsheets.h"
#include "reports/summarymodel.h"
#include "reports/summaryview.h"
#include "reports/tillrollpainter.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The summary sheet of the archive's sums: the period in place of report
// ID, date and time.
TSheetData PeriodSheet(TReportPage page, const QList<TSummaryRow> &rows, QChar separator)
{
    // Turns the columns RptID, RptDate, RptTime, X, Y into Period, X, Y, and cuts the cells and
    // the footer the same way.
    TSheetData sheet = SummarySheet(page, rows, separator);
    constexpr int Head = 3;  // RptID, RptDate, RptTime
    sheet.Columns = QList<TSheetColumn>{{ReportPageTexts.ArchivePeriod, -1}} + sheet.Columns.mid(Head);
    for (int r = 0; r < sheet.Rows.size(); ++r)
        sheet.Rows[r] = QStringList{rows.at(r).RptDate} + sheet.Rows.at(r).mid(Head);
    sheet.Footer = QStringList{sheet.Footer.value(0)} + sheet.Footer.mid(Head);
    return sheet;
}

}  // namespace

TRollSurface::TRollSurface(TTillRollPage &page, QWidget *parent) : QWidget(parent), FPage(page)
{
    setObjectName(QStringLiteral("pbCnt"));
}

void TRollSurface::paintEvent(QPaintEvent *)
{
    // The canvas gets no printer, which is harmless here: only a print job makes DrawTillRoll ask
    // for a new page.
    QPainter painter(this);
    TPainterCanvas canvas(painter, font());
    FPage.PaintTo(canvas);
}

TTillRollPage::TTillRollPage(TReportPage page, TTillReport report, TReportHost &host, QWidget *parent)
    : TReportForm(page, host, parent), FReport(report)
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Keeps the holder at its fixed size instead of stretching it to the viewport, so the scroll
    // bars appear for the long surface.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // the surface at (10, 10), 450 x 2000, inside a holder that keeps the
    // margin around it in the scroll box
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pbCntHolder"));
    // 470 x 2020 is the 450 x 2000 surface plus a 10-pixel margin on each side.
    holder->setFixedSize(470, 2020);
    pbCnt = new TRollSurface(*this, holder);
    pbCnt->setGeometry(10, 10, 450, 2000);
    ScrollBox1->setWidget(holder);
    SetContent(ScrollBox1);

    dxShowSelect = new TSummaryModel(page, this);
    dxShowSelect->setObjectName(QStringLiteral("dxShowSelect"));
    SummaryView = new TSummaryView(dxShowSelect, pnlShowSelect);
    auto *summaryLayout = new QVBoxLayout(pnlShowSelect);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->addWidget(SummaryView);
}

bool TTillRollPage::ShowSelected(const QList<TSelectedReport> &selection, QString &label, const TWalkVisit &visit)
{
    // Empties the table before reading, so a selection that fails at once leaves an empty table
    // rather than the previous rows.
    ShowSummary({}, false);
    // The rows read before an unreadable report stay in the table; the
    // error is shown after.
    QList<TSummaryRow> rows;
    try {
        SumDailyReports(selection, label, rows, visit);
    } catch (...) {
        ShowSummary(rows, false);
        throw;
    }
    ShowSummary(rows, false);
    // Returns true whenever the reading did not throw, even when it produced no rows.
    return true;
}

void TTillRollPage::ShowSummary(QList<TSummaryRow> rows, bool periods)
{
    // the columns change with the kind of rows: grouping and sorting by a
    // column of the other kind end first
    if (periods != dxShowSelect->PeriodRows()) {
        SummaryView->Ungroup();
        SummaryView->SortBy(-1, Qt::AscendingOrder);
    }
    // The rows are moved in, since the parameter was taken by value; the column widths are
    // refitted only once the new rows are in the model.
    dxShowSelect->SetRows(std::move(rows), periods);
    SummaryView->BestFitAll();
    pnlContent->setCurrentWidget(pnlShowSelect);
}

void TTillRollPage::btnSumArchiveClick()
{
    // A cancelled range choice gives no query, and the page stays as it was.
    if (const std::optional<TArchiveQuery> query = FHost.ChooseArchiveRange())
        ShowArchiveSums(*query);
}

void TTillRollPage::ShowArchiveSums(const TArchiveQuery &query)
{
    std::optional<TArchiveSums> sums;
    FHost.RunCommand([&] {
        const TWaitCursorScope wait;  // restored before an error is shown
        sums = FHost.SumArchive(query);
    });
    if (!sums)
        return;  // the archive could not be read: told
    const QString from = query.From.toString(Qt::ISODate);
    const QString to = query.To.toString(Qt::ISODate);
    const TReportPageTexts &t = ReportPageTexts;
    if (sums->Rows.isEmpty()) {
        FHost.Information(t.ArchiveNothing.arg(sums->Archive, from, to), ReportTexts.sInfo);
        return;
    }
    ShowSummary(sums->Rows, true);
    // The label takes the archive, the two dates and the grouping's name in lower case.
    lblFile->setText(t.ArchiveLabel.arg(sums->Archive, from, to, ArchiveGroupingText(query.By).toLower()));
    // The count is filled by its own arg call, which replaces the lowest-numbered placeholder
    // first; the dates and the archive fill the rest.
    FHost.ShowResult(t.ArchiveSummed.arg(sums->Reports).arg(from, to, sums->Archive));
}

void TTillRollPage::ShowFile(const QString &path, const QString &label)
{
    QByteArray bytes = ReadReportBytes(path, 0, ReportBufferSize);
    if (bytes.isEmpty())
        return;  // an empty file changes nothing
    // Pads the read bytes with zeros up to 8192, so a 3000-byte file gets 5192 zero bytes after
    // its end.
    bytes.append(QByteArray(ReportBufferSize - bytes.size(), '\0'));
    // A report whose digits cannot be read stops here: the error is shown
    // and the report shown before stays.
    const TXZRptRec decoded = DecodeXZReport(TReportBuffer{bytes, path}, 0);
    // The page's state is set only once decoding has returned, so the buffer, the decoded record
    // and FHasReport always describe the same report.
    FReportBuffer = bytes;
    FDecoded = decoded;
    FStatus = decoded.Status;
    FHasReport = true;
    // The shown ID is the label's first space-separated word: a label "R7 daily" gives "R7".
    FShownId = label.section(QLatin1Char(' '), 0, 0);
    lblFile->setText(label);
    pbCnt->update();
}

std::optional<TSheetData> TTillRollPage::SheetData() const
{
    // The period summary is tested before the report summary, and the drawn report comes last;
    // with neither a summary panel nor a report there is no sheet.
    if (pnlContent->currentWidget() == pnlShowSelect && dxShowSelect->PeriodRows())
        return PeriodSheet(Page(), dxShowSelect->Rows(), Codec().DecimalSeparator());
    if (pnlContent->currentWidget() == pnlShowSelect)
        return SummarySheet(Page(), dxShowSelect->Rows(), Codec().DecimalSeparator());
    if (!FHasReport)
        return std::nullopt;
    return TillRollSheet(FReport, FDecoded, Codec().DecimalSeparator());
}

void TTillRollPage::PaintTo(TRollCanvas &canvas) const
{
    // Without a report nothing is drawn, not even the white area of the roll.
    if (FHasReport)
        DrawTillRoll(canvas, TillRollLines(FReport, FDecoded, tvScreen, Codec().DecimalSeparator()));
}

QList<TTillLine> TTillRollPage::PaperLines() const
{
    return FHasReport ? TillRollLines(FReport, FDecoded, tvPaper, Codec().DecimalSeparator()) : QList<TTillLine>();
}

double TTillRollPage::PrintScale(const QPrinter &printer) const
{
    // A printer at 600 dots per inch and a screen at 96 give a scale of 6.25.
    return double(printer.logicalDpiY()) / double(logicalDpiY());
}

void TTillRollPage::btnPrintClick()
{
    // Without a selected row nothing happens.
    if (CurrentRow() < 0)
        return;
    // Show reloads the current row; when that fails the previous report stays loaded, so
    // FHasReport is checked only afterwards.
    btnShowClick();
    if (!FHasReport)
        return;
    FHost.RunCommand([this] {
        QPrinter printer(QPrinter::HighResolution);
        if (!FHost.ChoosePrinter(printer)) {
            FHost.ShowResult(ReportPageTexts.PrintCancelled);
            return;
        }
        PrintTillRoll(printer, PaperLines(), PrintScale(printer), pbCnt->font());
        // A non-empty output file name means the job went to a file, and the result names that
        // file instead of the printer.
        const QString file = printer.outputFileName();
        FHost.ShowResult(file.isEmpty() ? ReportPageTexts.PrintDone.arg(FShownId)
                                        : ReportPageTexts.PrintDoneToFile.arg(FShownId, QDir::toNativeSeparators(file)));
    });
}
