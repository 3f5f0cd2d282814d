// Printing the daily, cashier and cash reports: to a PDF file through the
// page's Print, read back with pdftotext and pdfinfo (poppler-utils): the
// fixed texts, portrait whatever the printer was set to, the column and
// page breaks, the report shown before when the current file is missing,
// and a print that fails.

#include "base/textcodec.h"
#include "reports/clerkrptpage.h"
#include "reports/pagehost.h"
#include "reports/reportimage.h"
#include "reports/reporttexts.h"
#include "reports/xrptpage.h"

#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The standard output of a poppler tool run on a file; empty when it fails.
QString Poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    p.start(tool, args);
    deadline.start(30000);
    loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        ADD_FAILURE() << tool.toStdString() << " did not end in time";
        return QString();
    }
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfText(const QString &pdf) { return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

// "Page size: W x H pts" of pdfinfo.
QSizeF PdfPageSize(const QString &pdf)
{
    const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class RollPrint : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    TTestReportHost Host{Dir.Context};
    QString Pdf = Dir.File(QStringLiteral("print.pdf"));

    void SetUp() override { Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.')); }

    // Adds a catalogue row for the file (written when img is given) and
    // makes it current.
    void AddRow(TReportForm &page, const QString &name, const TReportImage *img)
    {
        const QString path = Dir.File(name);
        if (img) {
            ASSERT_TRUE(img->Write(path));
        }
        Host.Store().Catalog(PageCatalog(page.Page())).Append(path);
        page.Catalog()->Reload();
        page.SetCurrentRow(page.Catalog()->rowCount() - 1);
    }
};

TEST_F(RollPrint, DailyReportOnPaperFixedTextsPortrait)
{
    const TReportTexts saved = ReportTexts;
    ReportTexts.sXRpt = QStringLiteral("RAPORT X");
    ReportTexts.sNonFiscal = QStringLiteral("# NIEFISKALNY #");
    TfrmXRpt page(Host);
    page.OpenCatalog();
    const TReportImage img = DayImage();
    AddRow(page, QStringLiteral("day.hex"), &img);
    Host.PdfFile = Pdf;
    Host.Orientation = QPageLayout::Landscape;  // the user's printer setting
    page.btnPrintClick();
    ReportTexts = saved;
    EXPECT_EQ(Host.Shown, QStringList());
    EXPECT_EQ(Host.Results, QStringList{QStringLiteral("Report 1 printed to %1").arg(Pdf)});
    EXPECT_TRUE(page.HasReport());  // Show ran first

    const QString text = PdfText(Pdf);
    for (const char *expected : {"15-03-2024", "000123", "# NON-FISCAL #", "REPORT X", "TAX A", "23.00%",
                                 "NOTAX TOT", "NO TAXA", "*100.00", "NOTAX TOT @", "TOTTAX A", "*23.00",
                                 "TAX TOTAL", "NET SL", "*1234.50", "FIS RECEIPT", "0007", "09:05:07"})
        EXPECT_THAT(text, ContainsText(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_THAT(text, Not(ContainsText(QStringLiteral("RAPORT"))));
    EXPECT_THAT(text, Not(ContainsText(QStringLiteral("NIEFISKALNY"))));
    const QSizeF size = PdfPageSize(Pdf);
    EXPECT_GT(size.width(), 0);
    EXPECT_LT(size.width(), size.height());
}

TEST_F(RollPrint, CashierCountsHaveFourDigitsOnPaper)
{
    TfrmClerkRpt page(Host);
    page.OpenCatalog();
    const TReportImage img = DayImage();
    AddRow(page, QStringLiteral("clerk.hex"), &img);
    Host.PdfFile = Pdf;
    page.btnPrintClick();
    const QString text = PdfText(Pdf);
    EXPECT_THAT(text, ContainsText(QStringLiteral("CLERK REPORT")));
    EXPECT_THAT(text, ContainsText(QRegularExpression(QStringLiteral("#A\\s+\\*200\\.00\\s+0005"))));
}

TEST_F(RollPrint, MissingFilePrintsTheReportShownBefore)
{
    TfrmXRpt page(Host);
    page.OpenCatalog();
    const TReportImage img = DayImage();
    AddRow(page, QStringLiteral("day.hex"), &img);
    page.btnShowClick();
    AddRow(page, QStringLiteral("gone.hex"), nullptr);
    Host.PdfFile = Pdf;
    page.btnPrintClick();
    EXPECT_EQ(Host.Shown,
              QStringList{QStringLiteral("info:Information:File %1 not exists").arg(Dir.File(QStringLiteral("gone.hex")))});
    EXPECT_THAT(PdfText(Pdf), ContainsText(QStringLiteral("000123")));
}

TEST_F(RollPrint, NothingWithoutAReportOrWhenCancelled)
{
    TfrmXRpt page(Host);
    page.OpenCatalog();
    Host.PdfFile = Pdf;
    page.btnPrintClick();  // empty catalogue
    AddRow(page, QStringLiteral("gone.hex"), nullptr);
    page.btnPrintClick();  // no report shown yet
    EXPECT_FALSE(QFile::exists(Pdf));
    const TReportImage img = DayImage();
    AddRow(page, QStringLiteral("day.hex"), &img);
    Host.PdfFile.clear();  // the dialog cancelled
    page.btnPrintClick();
    EXPECT_TRUE(page.HasReport());
    EXPECT_EQ(Host.Shown.size(), 1);  // the missing file's box only
    EXPECT_EQ(Host.Results, QStringList{QStringLiteral("Printing cancelled")});
}

TEST_F(RollPrint, APrintThatFailsSaysSo)
{
    TfrmXRpt page(Host);
    page.OpenCatalog();
    const TReportImage img = DayImage();
    AddRow(page, QStringLiteral("day.hex"), &img);
    Host.PdfFile = Dir.File(QStringLiteral("no-such-folder/print.pdf"));
    page.btnPrintClick();
    ASSERT_EQ(Host.Shown.size(), 1);
    EXPECT_TRUE(Host.Shown.first().startsWith(QStringLiteral("error:Cannot print on"))) << Host.Shown.first().toStdString();
    EXPECT_THAT(Host.Shown.first(), ContainsText(QStringLiteral("no-such-folder/print.pdf")));
}

// 170 lines: 80 in the first column, the second column beside it from
// the 81st, and a second page after the second column. pdftotext -bbox
// gives each word's page and position (points).
TEST_F(RollPrint, ColumnAndPageBreaks)
{
    const QList<TTillLine> lines = NumberedLines(170);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf);
    printer.setPageOrientation(QPageLayout::Landscape);
    // 80 lines of 9 points are 11.5 inches: a tall sheet holds them all
    printer.setPageSize(QPageSize(QPageSize::A3));
    PrintTillRoll(printer, lines, 1200.0 / 96.0, QFont());

    const QString html = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    struct TWord {
        int Page = 0;
        double X = 0, Y = 0;
    };
    QMap<int, TWord> words;
    int page = 0;
    const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>L([0-9]{3})</word>"));
    for (const QString &l : html.split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = wordRe.match(l);
        if (m.hasMatch())
            words[m.captured(3).toInt()] = TWord{page, m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    for (int i = 1; i <= 170; ++i)
        EXPECT_TRUE(words.contains(i)) << "line " << i << " is not on the paper";
    ASSERT_EQ(words.size(), 170);
    EXPECT_EQ(page, 2);
    const TWord first = words[1];
    for (int i = 1; i <= 170; ++i) {
        SCOPED_TRACE(i);
        const TWord w = words[i];
        const bool secondColumn = i >= 81 && i <= 161;
        EXPECT_EQ(w.Page, i <= 161 ? 1 : 2);
        if (secondColumn) {
            EXPECT_GT(w.X, first.X + 200);  // 300 screen pixels further right
        } else {
            EXPECT_NEAR(w.X, first.X, 0.5);
        }
        if (i > 1 && i != 81 && i != 162) {
            EXPECT_GT(w.Y, words[i - 1].Y);  // each line below the one before
        }
    }
    // the second column and the second page start at top 74, the first
    // line at 24 printer dots (1200 a inch)
    EXPECT_NEAR(words[81].Y, words[162].Y, 0.5);
    EXPECT_NEAR(words[81].Y - first.Y, 50.0 / 1200 * 72, 0.5);
    const QSizeF size = PdfPageSize(Pdf);
    EXPECT_LT(size.width(), size.height());
}

}  // namespace
