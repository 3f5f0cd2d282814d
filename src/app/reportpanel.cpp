#include "app/reportpanel.h"

#include "app/apptexts.h"
#include "app/sheetdlg.h"
#include "app/sizepanel.h"
#include "archive/archivesession.h"
#include "base/dialoglook.h"
#include "base/runcontext.h"
#include "charts/salespage.h"
#include "items/tablehistory.h"
#include "reports/reportcommands.h"
#include "reports/reportpagetexts.h"
#include "transfer/commandhost.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>

namespace {

static_assert(ArchiveMoneyScale == CurrencyScale, "the archive's sums go into the summary unchanged");

// A period of the archive's sums as a row of the summary: the period's name
// as its date, VAT groups A..H as the net and tax columns, the cashiers and
// the cash in drawer.
TSummaryRow PeriodRow(const TDailySums &sums)
{
    TSummaryRow row;
    row.RptDate = sums.Period;
    for (const TVatSum &vat : sums.Vat) {
        const int group = vat.Letter.unicode() - 'A';
        if (group < 0 || group >= 8)
            continue;  // group I has no column
        row.Numbers[size_t(sfNoTAXA + group)] = vat.Net;
        row.Numbers[size_t(sfTotTAXA + group)] = vat.Tax;
    }
    for (int c = 0; c < CashierCount; ++c) {
        row.Numbers[size_t(sfClerkACnt + 2 * c)] = sums.CashierReceipts[size_t(c)];
        row.Numbers[size_t(sfClerkACnt + 2 * c + 1)] = sums.CashierAmounts[size_t(c)];
    }
    row.Numbers[sfCASHID] = sums.CashInDrawer;
    return row;
}

}  // namespace

TReportPanel::TReportPanel(const TRunContext &context, const TReportPanelParts &parts, QObject *parent)
    : QObject(parent), FContext(context), FHost(parts.Commands, context), FArchive(std::make_unique<TArchiveSession>(context)),
      FParts(parts)
{
    setObjectName(QStringLiteral("ReportPanel"));
    // Every report the pages and "Upload all report" store goes into the
    // archive in the same step; the pages' sums can come from it.
    FArchive->Attach(FHost.Store());
    FHost.OnSumArchive = [this](const TArchiveQuery &query) { return SumArchive(query); };
    // The entries of a recycling report go into the recycling table as one
    // step of the history.
    FHost.OnRecyclingReport = [this](const TRecyTable &table) {
        if (FParts.History.ReplaceRecyTable(table, AppTexts.RecyclingReportStep))
            FHost.ShowResult(AppTexts.RecyclingReportTaken);
    };
}

TReportPanel::~TReportPanel()
{
    // the store outlives the session: it no longer calls it
    FHost.Store().SetStoredHook({});
}

TArchiveSums TReportPanel::SumArchive(const TArchiveQuery &query)
{
    TArchiveGrouping by = TArchiveGrouping::Day;
    FindArchiveGrouping(query.By, by);
    TArchiveSums sums;
    try {
        sums.Archive = FArchive->Location().Display();
        for (const TDailySums &period : FArchive->Archive().SumDaily(query.From, query.To, by)) {
            sums.Rows << PeriodRow(period);
            sums.Reports += period.Reports;
        }
    } catch (const EArchiveError &e) {
        throw EAppError(ReportPageTexts.ArchiveUnreadable.arg(e.Message()));
    }
    return sums;
}

void TReportPanel::Connect(const std::array<QAction *, ReportPageCount> &pageItems, QAction *uploadAll)
{
    FPageItems = pageItems;
    for (int p = 0; p < ReportPageCount; ++p) {
        QAction *action = pageItems[size_t(p)];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, p] { OpenPage(TReportPage(p)); });
    }
    ConnectReportCommands(FParts.Commands, FHost.Store(), uploadAll);
    // after "Upload all report" the lists of the pages opened so far show the
    // rows added, also those of a run that ended early
    connect(uploadAll, &QAction::triggered, this, [this] {
        for (TReportForm *p : Pages())
            p->Catalog()->Reload();
    });
}

QList<TReportForm *> TReportPanel::Pages() const
{
    QList<TReportForm *> pages;
    for (TReportForm *p : FPages)
        if (p)
            pages << p;
    return pages;
}

TReportForm *TReportPanel::OpenPage(TReportPage page)
{
    QStackedWidget *pages = FParts.Panel.Pages();
    TReportForm *&shown = FPages[size_t(page)];
    if (!shown) {
        shown = CreateReportPage(page, FHost, pages);
        TReportForm *made = shown;
        connect(made, &TReportForm::ExportClicked, this, [this, made] { FParts.Sheets.ExportReport(*made); });
        pages->addWidget(made);
    }
    shown->OpenCatalog();
    shown->HideSummary();
    ShowPage(shown, FPageItems[size_t(page)]);
    return shown;
}

void TReportPanel::ConnectSales(QAction *item)
{
    FSalesItem = item;
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this] { OpenSalesPage(); });
}

TSalesPage *TReportPanel::OpenSalesPage()
{
    if (!FSalesPage) {
        FSalesPage = new TSalesPage([this]() -> const TArchive & { return FArchive->Archive(); },
                                    [this] { return FContext.Codec.DecimalSeparator(); }, FParts.Panel.Pages());
        FSalesPage->ShowResult = [this](const QString &text) { FParts.Commands.ShowResult(text); };
        FSalesPage->ShowError = [this](const QString &text) {
            ShowMessageBox(FParts.Commands.Window, QMessageBox::Warning, ReportPageTexts.ErrorCaption, text);
        };
        FParts.Panel.Pages()->addWidget(FSalesPage);
    }
    ShowPage(FSalesPage, FSalesItem);
    FSalesPage->Refresh();
    return FSalesPage;
}

void TReportPanel::ShowPage(QWidget *page, QAction *item)
{
    FParts.Panel.Pages()->setCurrentWidget(page);
    QString caption = item ? item->text() : QString();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        caption.remove(amp, 1);
    FParts.Panel.Caption()->setText(caption);
    if (!FParts.Panel.IsOpen())
        FParts.Panel.SetOpen(true);
    // the panel covers the item grids: all the height below the toolbar (the
    // item area folds away; a smaller share would be raised to its minimum
    // height and leave grid rows showing)
    FParts.Area.setSizes({0, FParts.Area.height()});
}
