#include "reports/reportcommands.h"

#include "app/mainform.h"
#include "link/prompter.h"
#include "reports/cashrptpage.h"
#include "reports/clerkrptpage.h"
#include "reports/deprptpage.h"
#include "reports/recyrptpage.h"
#include "reports/reportfetch.h"
#include "reports/reporttexts.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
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

    void RunCommand(const std::function<void()> &command) override { ::RunCommand(FForm, command); }
    void Information(const QString &text, const QString &caption) override
    {
        QMessageBox::information(&FForm, caption, text);
    }
    void Error(const QString &text) override { QMessageBox::critical(&FForm, QObject::tr("Error"), text); }
    bool Confirm(const QString &text, const QString &caption) override
    {
        return QMessageBox::question(&FForm, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    }
    bool ChoosePrinter(QPrinter &printer) override
    {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            // no printer installed: the report goes to a PDF file
            const QString file = QFileDialog::getSaveFileName(&FForm, QObject::tr("Print to PDF file"), QString(),
                                                              QObject::tr("PDF files (*.pdf)"));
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
    TReportStore &Store() override { return ReportStore(); }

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

template <TReportPage Page>
void ReportPageClick(TMainForm &form)
{
    OpenReportPage(form, Page);
}

}  // namespace

TReportForm *CreateReportPage(TReportPage page, TReportHost &host, QWidget *parent)
{
    switch (page) {
    case rpPLU: return new TfrmXPLURpt(host, parent);
    case rpDepartment: return new TfrmDepRpt(host, parent);
    case rpRecycling: return new TfrmRecyRpt(host, parent);
    case rpDaily: return new TfrmXRpt(host, parent);
    case rpCashier: return new TfrmClerkRpt(host, parent);
    case rpCash: return new TfrmCashRpt(host, parent);
    }
    return nullptr;
}

TReportForm *OpenReportPage(TMainForm &form, TReportPage page)
{
    QStackedWidget *pages = form.pnlOwn->Pages();
    TReportForm *shown = nullptr;
    for (TReportForm *p : pages->findChildren<TReportForm *>(Qt::FindDirectChildrenOnly))
        if (p->Page() == page)
            shown = p;
    if (!shown) {
        shown = CreateReportPage(page, Host(form), pages);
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
    // the panel covers the item grids: all the height below the toolbar but 2 pixels
    const int total = form.VSplitter->height();
    form.VSplitter->setSizes({2, std::max(total - 2, 0)});
    return shown;
}

void mnuUploadallRptClick(TMainForm &form)
{
    RunCommand(form, [&form] {
        const auto tell = [&form](const QString &text) { form.Prompter->Information(text); };
        const QList<TFetchResult> results =
            UploadAllReports(ReportStore(), *form.VornIBusComm1, *form.ProgressForm, tell);
        form.Prompter->Information(UploadAllMessage(results));
    });
    // the lists of the pages opened so far show the rows added, also those
    // of a run that ended early
    for (TReportForm *p : form.pnlOwn->Pages()->findChildren<TReportForm *>(Qt::FindDirectChildrenOnly))
        p->Catalog()->Reload();
}

void ConnectReportCommands(TMainForm &form)
{
    form.ConnectCommand(form.mnuPLURpt, &ReportPageClick<rpPLU>);
    form.ConnectCommand(form.mnuDeptRpt, &ReportPageClick<rpDepartment>);
    form.ConnectCommand(form.mnuRecyRpt, &ReportPageClick<rpRecycling>);
    form.ConnectCommand(form.mnuDailyRpt, &ReportPageClick<rpDaily>);
    form.ConnectCommand(form.mnuClerkRpt, &ReportPageClick<rpCashier>);
    form.ConnectCommand(form.mnuCashRpt, &ReportPageClick<rpCash>);
    form.ConnectCommand(form.mnuUploadallRpt, &mnuUploadallRptClick);
}
