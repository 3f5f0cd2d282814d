#include "app/reportpanel.h"

#include "app/mainform.h"
#include "app/sheetdlg.h"
#include "base/dialoglook.h"
#include "link/prompter.h"
#include "reports/reportcommands.h"
#include "reports/reportform.h"
#include "reports/reportpagetexts.h"
#include "reports/reporttexts.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QStackedWidget>

namespace {

// The report pages' way to the main window: its boxes, its link and
// progress dialog, the print dialog and the store of the program folder.
class TMainReportHost : public QObject, public TReportHost {
public:
    explicit TMainReportHost(TMainForm &form) : QObject(&form), FForm(form)
    {
        setObjectName(QStringLiteral("ReportHost"));
    }

    void RunCommand(const std::function<void()> &command) override { ::RunCommand(FForm.CommandHost(), command); }
    void Information(const QString &text, const QString &caption) override
    {
        ShowMessageBox(&FForm, QMessageBox::Information, caption, text);
    }
    void Warning(const QString &text) override
    {
        ShowMessageBox(&FForm, QMessageBox::Warning, ReportPageTexts.WarningCaption, text);
    }
    void Error(const QString &text) override
    {
        ShowMessageBox(&FForm, QMessageBox::Critical, ReportPageTexts.ErrorCaption, text);
    }
    bool Confirm(const QString &text, const QString &caption) override
    {
        return ShowMessageBox(&FForm, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
               == QMessageBox::Yes;
    }
    bool ChoosePrinter(QPrinter &printer) override
    {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            // no printer installed: the report goes to a PDF file
            const QString file = QFileDialog::getSaveFileName(&FForm, ReportPageTexts.PdfTitle, QString(),
                                                              ReportPageTexts.PdfFilter);
            if (file.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        }
        QPrintDialog dialog(&printer, &FForm);
        return dialog.exec() == QDialog::Accepted;
    }
    TFetchResult Upload(TReportPage page) override
    {
        const auto tell = [this](const QString &text) { FForm.Prompter->Information(text); };
        return FetchReport(Store(), *FForm.VornIBusComm1, *FForm.ProgressForm, page, tell);
    }
    TReportStore &Store() override { return FForm.ReportStore(); }
    void ShowResult(const QString &text) override { FForm.ShowMessage(text); }

private:
    TMainForm &FForm;
};

TMainReportHost &Host(TMainForm &form)
{
    auto *host = form.findChild<TMainReportHost *>(QStringLiteral("ReportHost"), Qt::FindDirectChildrenOnly);
    return host ? *host : *new TMainReportHost(form);
}

QAction *MenuItem(TMainForm &form, TReportPage page)
{
    switch (page) {
    case rpPLU: return form.mnuPLURpt;
    case rpDepartment: return form.mnuDeptRpt;
    case rpRecycling: return form.mnuRecyRpt;
    case rpDaily: return form.mnuDailyRpt;
    case rpCashier: return form.mnuClerkRpt;
    case rpCash: return form.mnuCashRpt;
    }
    return nullptr;
}


}  // namespace


TReportForm *OpenReportPage(TMainForm &form, TReportPage page)
{
    QStackedWidget *pages = form.pnlOwn->Pages();
    TReportForm *shown = nullptr;
    for (TReportForm *p : pages->findChildren<TReportForm *>(Qt::FindDirectChildrenOnly))
        if (p->Page() == page)
            shown = p;
    if (!shown) {
        shown = CreateReportPage(page, Host(form), pages);
        QObject::connect(shown, &TReportForm::ExportClicked, &form, [&form, shown] {
            if (TSheetCommands *commands = SheetCommands(form))
                commands->ExportReport(*shown);
        });
        pages->addWidget(shown);
    }
    shown->OpenCatalog();
    shown->HideSummary();
    pages->setCurrentWidget(shown);
    QString caption = MenuItem(form, page)->text();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        caption.remove(amp, 1);
    form.LabelEffect1->setText(caption);
    if (!form.pnlOwn->IsOpen())
        form.pnlOwn->SetOpen(true);
    // the panel covers the item grids: all the height below the toolbar (the
    // item area folds away; a smaller share would be raised to its minimum
    // height and leave grid rows showing)
    form.VSplitter->setSizes({0, form.VSplitter->height()});
    return shown;
}


void ConnectReportPages(TMainForm &form)
{
    const std::pair<QAction *, TReportPage> commands[] = {
        {form.mnuPLURpt, rpPLU},       {form.mnuDeptRpt, rpDepartment}, {form.mnuRecyRpt, rpRecycling},
        {form.mnuDailyRpt, rpDaily},   {form.mnuClerkRpt, rpCashier},   {form.mnuCashRpt, rpCash},
    };
    for (const auto &[action, page] : commands) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, &form, [&form, page = page] { OpenReportPage(form, page); });
    }
    // after "Upload all report" the lists of the pages opened so far show the
    // rows added, also those of a run that ended early
    QObject::connect(form.mnuUploadallRpt, &QAction::triggered, &form, [&form] {
        for (TReportForm *p : form.pnlOwn->Pages()->findChildren<TReportForm *>(Qt::FindDirectChildrenOnly))
            p->Catalog()->Reload();
    });
}
