#include "app/reportpanel.h"

#include "app/apptexts.h"
#include "app/sheetdlg.h"
#include "app/sizepanel.h"
#include "items/tablehistory.h"
#include "reports/reportcommands.h"
#include "transfer/commandhost.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>

TReportPanel::TReportPanel(const TRunContext &context, const TReportPanelParts &parts, QObject *parent)
    : QObject(parent), FHost(parts.Commands, context), FParts(parts)
{
    setObjectName(QStringLiteral("ReportPanel"));
    // The entries of a recycling report go into the recycling table as one
    // step of the history.
    FHost.OnRecyclingReport = [this](const TRecyTable &table) {
        if (FParts.History.ReplaceRecyTable(table, AppTexts.RecyclingReportStep))
            FHost.ShowResult(AppTexts.RecyclingReportTaken);
    };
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
    pages->setCurrentWidget(shown);
    QString caption = FPageItems[size_t(page)] ? FPageItems[size_t(page)]->text() : QString();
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
    return shown;
}


