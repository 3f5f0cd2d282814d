// The manager's report archive: a report fetched on a page goes into the
// archive of the program folder and the status line says so (or why not,
// the report kept); Sum from archive fills the summary table with the
// archive's sums.

#include "app/mainform.h"
#include "app/shownwindow.h"
#include "app/reportpanel.h"
#include "archive/archive.h"
#include "archive/archivesession.h"
#include "common/testsupport.h"
#include "reports/archiverangedlg.h"
#include "reports/reportcommands.h"
#include "reports/summaryview.h"
#include "reports/tillrollpage.h"
#include "reports/windowreporthost.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"
#include "transfer/commandhost.h"
#include "transfer/exchangesupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QStackedWidget>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TSimRegister SampleRegister()
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    return reg;
}

// Runs action and closes the first message box it opens; the box's text
// (empty when none opened).
QString BoxDuring(const std::function<void()> &action)
{
    QString text;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    action();
    return text;
}

class ReportArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.Codec.SetDecimalSeparator('.');
    }

    std::unique_ptr<TMainForm> ShowForm() { return ShowMainForm(Dir.Context); }

    TTempProgramDir Dir;
};

// A fetch on the daily page through the window: the report in the
// archive and "archived" after the usual result; an archive that cannot be
// written leaves the file and the row and says why, never a fetch failure.
TEST_F(ReportArchive, FetchOnThePageArchivesTheReportOrSaysWhyNot)
{
    struct TCase {
        const char *Name;
        const char *Url;     // SYSTEM.CFG [Archive] Url; nullptr: none (Data/archive.sqlite)
        const char *Note;    // what the status line ends with
    };
    const TCase cases[] = {
        {"default archive", nullptr, "; archived"},
        {"server not answering", "postgresql://u@127.0.0.1:1/x", "; not archived: "},
        {"password in the URL", "postgresql://u:secret@127.0.0.1:1/x", "; not archived: "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TTempProgramDir dir;
        dir.Context.PortNumber = 2;
        if (c.Url)
            dir.Write(QStringLiteral("SYSTEM.CFG"), QByteArray("[Archive]\r\nUrl=") + c.Url + "\r\n");
        TMainForm form(dir.Context);
        form.show();
        TSimLink sim{dir.Context};
        sim.Reg = SampleRegister();
        sim::Sell(sim.Reg, 5, 3);
        form.CommandHost().Link = sim.Link.get();
        TReportForm *page = form.ReportPanel->OpenPage(rpDaily);
        page->btnUploadClick();

        ASSERT_EQ(page->Catalog()->rowCount(), 1);
        const QString file = form.ReportPanel->Host().Store().Catalog(ciXRpt).Row(0).RecvFile;
        EXPECT_TRUE(QFile::exists(file));
        const QString status = form.Status1->currentMessage();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Report 1 fetched and stored in %1; ").arg(file)))
            << status.toStdString();
        EXPECT_TRUE(status.contains(QLatin1String(c.Note))) << status.toStdString();
        EXPECT_FALSE(status.contains(QLatin1String("secret"))) << status.toStdString();
        EXPECT_FALSE(status.contains(QLatin1Char('\n'))) << status.toStdString();
        EXPECT_EQ(form.Status1->toolTip(), status);  // read whole under the mouse
        if (!c.Url) {
            EXPECT_TRUE(status.endsWith(QLatin1String("; archived"))) << status.toStdString();
            EXPECT_TRUE(QFile::exists(dir.File(QStringLiteral("Data/archive.sqlite"))));
            TArchive archive(DefaultArchiveLocation(dir.Path()));
            EXPECT_EQ(archive.ReportCount(QStringLiteral("daily")), 1);
            QFile stored(file);
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            EXPECT_TRUE(archive.Contains(form.ReportPanel->Archive().RegisterName(), ReportHash(stored.readAll())));
        }
    }
}

// "Upload all report" into an archive that cannot be written: every report
// stored, and one line naming the reports not archived and why.
TEST_F(ReportArchive, UploadAllSaysWhichReportsWereNotArchived)
{
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Archive]\r\nUrl=postgresql://u@127.0.0.1:1/x\r\n");
    QDateTime now(QDate(2026, 12, 12), QTime(18, 0));
    TReportStore store(Dir.Context, TReportClock{[&] { return now; }, [&](int ms) { now = now.addMSecs(ms); }});
    store.MakeWorkFolders();
    TArchiveSession session(Dir.Context);
    session.Attach(store);
    TSimLink sim{Dir.Context};
    sim.Reg = SampleRegister();
    TRecordingSink sink;
    const QList<TFetchResult> results = UploadAllReports(store, *sim.Link, sink);
    ASSERT_EQ(results.size(), ReportPageCount);
    for (const TFetchResult &r : results)
        EXPECT_EQ(r.Result, erDone);
    const QString line = UploadAllArchiveLine(results);
    EXPECT_TRUE(line.startsWith(QLatin1String("Fetched reports in the archive: 0 of 6. PLU report, Department report, "
                                              "Recycling report, Daily report, Cashier report, Cash report: not "
                                              "archived: ")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("127.0.0.1"))) << line.toStdString();


    // already archived counts as in the archive; a report not fetched is not
    // counted; two reasons each name their reports
    const auto fetched = [](TReportPage page, TStoredNote note) {
        TFetchResult r;
        r.Page = page;
        r.Result = erDone;
        r.Stored = note;
        return r;
    };
    TFetchResult failed;
    failed.Page = rpRecycling;
    EXPECT_EQ(UploadAllArchiveLine({fetched(rpPLU, {true, "archived"}), fetched(rpDaily, {true, "already archived"}),
                                    failed}),
              QStringLiteral("Fetched reports in the archive: 2 of 2."));
    EXPECT_EQ(UploadAllArchiveLine({fetched(rpPLU, {false, "not archived: a"}), fetched(rpDaily, {true, "archived"}),
                                    fetched(rpCash, {false, "not archived: b"}),
                                    fetched(rpCashier, {false, "not archived: a"})}),
              QStringLiteral("Fetched reports in the archive: 1 of 4. PLU report, Cashier report: not archived: a; "
                             "Cash report: not archived: b"));
    // a store without an archive tells nothing
    EXPECT_EQ(UploadAllArchiveLine({fetched(rpPLU, {})}), QString());
}

// Sum from archive on the daily and cash pages: a row a period with the
// archive's sums, the sums' line under them, the same in the export; an
// empty range and an unreadable archive are told in a box.
TEST_F(ReportArchive, SumFromArchiveShowsTheArchivesSums)
{
    TSimRegister reg = SampleRegister();
    {
        TArchive archive(DefaultArchiveLocation(Dir.Path()));
        for (const QDate day : {QDate(2026, 11, 2), QDate(2026, 11, 3), QDate(2026, 11, 30), QDate(2026, 12, 1)}) {
            reg.Status.ReportDate = day;
            sim::Sell(reg, 4, quint32(day.day()));
            ASSERT_TRUE(archive.Add({QStringLiteral("COM2"), rpDaily, QStringLiteral("d.hex"),
                                     SimReportBytes(reg, TSimReport::Daily), {}},
                                    Dir.Context.Codec));
            sim::CloseDay(reg);
        }
    }
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    const QList<TDailySums> expected = TArchive(DefaultArchiveLocation(Dir.Path())).SumDaily(from, to, TArchiveGrouping::Day);
    ASSERT_EQ(expected.size(), 3);

    auto form = ShowForm();
    auto *daily = qobject_cast<TTillRollPage *>(form->ReportPanel->OpenPage(rpDaily));
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(daily->btnSumArchive, nullptr);
    EXPECT_TRUE(daily->btnSumArchive->isVisible());
    EXPECT_EQ(BoxDuring([&] { daily->ShowArchiveSums({from, to, QStringLiteral("day")}); }), QString());
    EXPECT_EQ(daily->pnlContent->currentWidget(), daily->pnlShowSelect);
    const TSummaryModel &model = *daily->dxShowSelect;
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 17);  // the period, net and tax of A..H
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Period");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Net A");
    qint64 netA = 0, taxB = 0;
    for (int r = 0; r < 3; ++r) {
        const TDailySums &s = expected[r];
        EXPECT_EQ(model.index(r, 0).data().toString(), s.Period);
        for (const TVatSum &v : s.Vat) {
            const int g = v.Letter.unicode() - 'A';
            if (g >= 8)
                continue;
            EXPECT_EQ(model.index(r, 1 + g).data().toString(), FormatCurrency(v.Net)) << r << " " << g;
            EXPECT_EQ(model.index(r, 9 + g).data().toString(), FormatCurrency(v.Tax)) << r << " " << g;
            netA += g == 0 ? v.Net : 0;
            taxB += g == 1 ? v.Tax : 0;
        }
    }
    EXPECT_NE(netA, 0);
    EXPECT_EQ(daily->SummaryView->Proxy->TotalText(1), FormatCurrency(netA));
    EXPECT_EQ(daily->SummaryView->Proxy->TotalText(10), FormatCurrency(taxB));
    EXPECT_TRUE(form->Status1->currentMessage().startsWith(QLatin1String("3 daily reports from 2026-11-01 to 2026-11-30")))
        << form->Status1->currentMessage().toStdString();
    const std::optional<TSheetData> sheet = daily->SheetData();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Columns.value(0).Title, "Period");
    EXPECT_EQ(sheet->Rows.value(2).value(0), expected[2].Period);
    EXPECT_EQ(sheet->Footer.value(0), "Sum");
    EXPECT_EQ(sheet->Footer.value(1), QString::number(double(netA) / CurrencyScale, 'f', 2));

    // by month on the cash page: one row, the cash in drawer of the month
    auto *cash = qobject_cast<TTillRollPage *>(form->ReportPanel->OpenPage(rpCash));
    cash->ShowArchiveSums({from, QDate(2026, 12, 31), QStringLiteral("month")});
    ASSERT_EQ(cash->dxShowSelect->rowCount(), 2);
    EXPECT_EQ(cash->dxShowSelect->index(0, 0).data().toString(), "2026-11");
    qint64 drawer = 0;
    for (const TDailySums &s : expected)
        drawer += s.CashInDrawer;
    EXPECT_EQ(cash->dxShowSelect->index(0, 1).data().toString(), FormatCurrency(drawer));

    // Show selected report afterwards has its report columns back
    daily->btnShowSelectClick();
    EXPECT_EQ(model.columnCount(), 19);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Report ID");

    // nothing in the range: said in a box naming the archive, the page unchanged
    const QString nothing = BoxDuring([&] { daily->ShowArchiveSums({QDate(2020, 1, 1), QDate(2020, 1, 31), "day"}); });
    EXPECT_EQ(nothing, QStringLiteral("The archive %1 holds no daily report from 2020-01-01 to 2020-01-31.")
                           .arg(form->ReportPanel->Archive().Location().Display()));
    EXPECT_EQ(model.columnCount(), 19);

    // an archive that cannot be opened: its name and the reason
    TTempProgramDir other;
    other.Write(QStringLiteral("SYSTEM.CFG"), "[Archive]\r\nUrl=postgresql://u@127.0.0.1:1/x\r\n");
    TMainForm otherForm(other.Context);
    otherForm.show();
    auto *otherPage = qobject_cast<TTillRollPage *>(otherForm.ReportPanel->OpenPage(rpDaily));
    const QString failed = BoxDuring([&] { otherPage->ShowArchiveSums({from, to, "day"}); });
    EXPECT_TRUE(failed.startsWith(QLatin1String("The sums could not be read from the archive: "))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QLatin1String("127.0.0.1"))) << failed.toStdString();
}

// The window's host asks with the dialog and offers the range chosen last
// when asked again in the same run.
TEST_F(ReportArchive, TheRangeChosenLastIsOfferedAgain)
{
    auto form = ShowForm();
    TWindowReportHost &host = form->ReportPanel->Host();
    const auto answer = [](const std::function<void(TArchiveRangeDlg &)> &fill) {
        QTimer::singleShot(0, [fill] {
            if (auto *dlg = qobject_cast<TArchiveRangeDlg *>(QApplication::activeModalWidget())) {
                fill(*dlg);
                dlg->OKBtn->click();
            }
        });
    };
    answer([](TArchiveRangeDlg &dlg) {
        EXPECT_EQ(dlg.Query().From, DefaultArchiveQuery(QDate::currentDate()).From);
        dlg.edFrom->setDate(QDate(2026, 10, 5));
        dlg.edTo->setDate(QDate(2026, 10, 25));
        dlg.cbBy->setCurrentIndex(dlg.cbBy->findData(QStringLiteral("register")));
    });
    const std::optional<TArchiveQuery> first = host.ChooseArchiveRange();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->By, "register");
    TArchiveQuery offered;
    answer([&offered](TArchiveRangeDlg &dlg) { offered = dlg.Query(); });
    ASSERT_TRUE(host.ChooseArchiveRange());
    EXPECT_EQ(offered.From, QDate(2026, 10, 5));
    EXPECT_EQ(offered.To, QDate(2026, 10, 25));
    EXPECT_EQ(offered.By, "register");
}

TEST(ArchiveRangeDlg, StartsAtLastMonthAndTakesNoBackwardRange)
{
    const TArchiveQuery last = DefaultArchiveQuery(QDate(2026, 1, 15));
    EXPECT_EQ(last.From, QDate(2025, 12, 1));
    EXPECT_EQ(last.To, QDate(2025, 12, 31));
    EXPECT_EQ(DefaultArchiveQuery(QDate(2026, 3, 31)).To, QDate(2026, 2, 28));
    TArchiveRangeDlg dlg({QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("week")});
    EXPECT_EQ(dlg.cbBy->currentText(), "Week");
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    dlg.edFrom->setDate(QDate(2026, 12, 5));
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    EXPECT_EQ(dlg.Query().To, QDate(2026, 11, 30));  // the other date left as it was
    dlg.edTo->setDate(QDate(2026, 12, 5));
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_EQ(dlg.Query().By, "week");
}

}  // namespace
