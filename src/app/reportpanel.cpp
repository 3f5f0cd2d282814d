#include "app/reportpanel.h"

#include "app/apptexts.h"
#include "app/sheetdlg.h"
#include "app/sizepanel.h"
#include "base/dialoglook.h"
#include "items/tablehistory.h"
#include "link/prompter.h"
#include "reports/reportcommands.h"
#include "reports/reportpagetexts.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QStackedWidget>

TReportPanel::TReportPanel(const TRunContext &context, const TReportPanelParts &parts, QObject *parent)
    : QObject(parent), FStore(context), FParts(parts)
{
    setObjectName(QStringLiteral("ReportPanel"));
}

void TReportPanel::Connect(const std::array<QAction *, ReportPageCount> &pageItems, QAction *uploadAll)
{
    FPageItems = pageItems;
    for (int p = 0; p < ReportPageCount; ++p) {
        QAction *action = pageItems[size_t(p)];
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, p] { OpenPage(TReportPage(p)); });
    }
    ConnectReportCommands(FParts.Commands, FStore, uploadAll);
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
        shown = CreateReportPage(page, *this, pages);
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

void TReportPanel::RunCommand(const std::function<void()> &command) { ::RunCommand(FParts.Commands, command); }

void TReportPanel::Information(const QString &text, const QString &caption)
{
    ShowMessageBox(FParts.Commands.Window, QMessageBox::Information, caption, text);
}

void TReportPanel::Warning(const QString &text)
{
    ShowMessageBox(FParts.Commands.Window, QMessageBox::Warning, ReportPageTexts.WarningCaption, text);
}

void TReportPanel::Error(const QString &text)
{
    ShowMessageBox(FParts.Commands.Window, QMessageBox::Critical, ReportPageTexts.ErrorCaption, text);
}

bool TReportPanel::Confirm(const QString &text, const QString &caption)
{
    return ShowMessageBox(FParts.Commands.Window, QMessageBox::Question, caption, text,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool TReportPanel::ChoosePrinter(QPrinter &printer)
{
    QWidget *window = FParts.Commands.Window;
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // no printer installed: the report goes to a PDF file
        const QString file =
            QFileDialog::getSaveFileName(window, ReportPageTexts.PdfTitle, QString(), ReportPageTexts.PdfFilter);
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
    QPrintDialog dialog(&printer, window);
    return dialog.exec() == QDialog::Accepted;
}

TFetchResult TReportPanel::Upload(TReportPage page)
{
    const TCommandHost &host = FParts.Commands;
    const auto tell = [&host](const QString &text) { host.Prompter->Information(text); };
    return FetchReport(FStore, *host.Link, *host.Progress, page, tell);
}

void TReportPanel::ShowResult(const QString &text) { FParts.Commands.ShowResult(text); }

void TReportPanel::RecyclingReportRead(const TRecyTable &table)
{
    if (FParts.History.ReplaceRecyTable(table, AppTexts.RecyclingReportStep))
        ShowResult(AppTexts.RecyclingReportTaken);
}
