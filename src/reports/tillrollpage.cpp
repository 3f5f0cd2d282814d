#include "reports/tillrollpage.h"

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

TRollSurface::TRollSurface(TTillRollPage &page, QWidget *parent) : QWidget(parent), FPage(page)
{
    setObjectName(QStringLiteral("pbCnt"));
}

void TRollSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TPainterCanvas canvas(painter, font());
    FPage.PaintTo(canvas);
}

TTillRollPage::TTillRollPage(TReportPage page, TTillReport report, TReportHost &host, QWidget *parent)
    : TReportForm(page, host, parent), FReport(report)
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // the surface at (10, 10), 450 x 2000, inside a holder that keeps the
    // margin around it in the scroll box
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pbCntHolder"));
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
    pnlContent->setCurrentWidget(pnlShowSelect);
    dxShowSelect->Clear();
    // The rows read before an unreadable report stay in the table; the
    // error is shown after.
    QList<TSummaryRow> rows;
    const auto show = [this, &rows] {
        dxShowSelect->SetRows(rows);
        SummaryView->BestFitAll();
    };
    try {
        SumDailyReports(selection, label, rows, visit);
    } catch (...) {
        show();
        throw;
    }
    show();
    return true;
}

void TTillRollPage::ShowFile(const QString &path, const QString &label)
{
    QByteArray bytes = ReadReportBytes(path, 0, ReportBufferSize);
    if (bytes.isEmpty())
        return;  // an empty file changes nothing
    bytes.append(QByteArray(ReportBufferSize - bytes.size(), '\0'));
    // A report whose digits cannot be read stops here: the error is shown
    // and the report shown before stays.
    const TXZRptRec decoded = DecodeXZReport(TReportBuffer{bytes, path}, 0);
    FReportBuffer = bytes;
    FDecoded = decoded;
    FStatus = decoded.Status;
    FHasReport = true;
    FShownId = label.section(QLatin1Char(' '), 0, 0);
    lblFile->setText(label);
    pbCnt->update();
}

std::optional<TSheetData> TTillRollPage::SheetData() const
{
    if (pnlContent->currentWidget() == pnlShowSelect)
        return SummarySheet(Page(), dxShowSelect->Rows(), Codec().DecimalSeparator());
    if (!FHasReport)
        return std::nullopt;
    return TillRollSheet(FReport, FDecoded, Codec().DecimalSeparator());
}

void TTillRollPage::PaintTo(TRollCanvas &canvas) const
{
    if (FHasReport)
        DrawTillRoll(canvas, TillRollLines(FReport, FDecoded, tvScreen, Codec().DecimalSeparator()));
}

QList<TTillLine> TTillRollPage::PaperLines() const
{
    return FHasReport ? TillRollLines(FReport, FDecoded, tvPaper, Codec().DecimalSeparator()) : QList<TTillLine>();
}

double TTillRollPage::PrintScale(const QPrinter &printer) const
{
    return double(printer.logicalDpiY()) / double(logicalDpiY());
}

void TTillRollPage::btnPrintClick()
{
    if (CurrentRow() < 0)
        return;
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
        const QString file = printer.outputFileName();
        FHost.ShowResult(file.isEmpty() ? ReportPageTexts.PrintDone.arg(FShownId)
                                        : ReportPageTexts.PrintDoneToFile.arg(FShownId, QDir::toNativeSeparators(file)));
    });
}
