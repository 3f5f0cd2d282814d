/*
 * Carries out the report pages' requests through one main window's command host: message boxes on
 * its window, commands through the free RunCommand, and uploads through FetchReport with the
 * host's link and progress. With no printer installed, printing goes to a PDF file chosen in a
 * save dialog. Both the range dialog and the sums depend on OnSumArchive. The range accepted last
 * is kept in LastArchiveQuery and starts the next dialog.
 */
#include "reports/windowreporthost.h"

#include "base/dialoglook.h"
#include "link/prompter.h"
#include "reports/archiverangedlg.h"
#include "reports/reportpagetexts.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

TWindowReportHost::TWindowReportHost(const TCommandHost &commands, const TRunContext &context)
    : FCommands(commands), FStore(context)
{
}

// The leading :: calls the free function, not this member, which would call itself.
void TWindowReportHost::RunCommand(const std::function<void()> &command) { ::RunCommand(FCommands, command); }

void TWindowReportHost::Information(const QString &text, const QString &caption)
{
    ShowMessageBox(FCommands.Window, QMessageBox::Information, caption, text);
}

void TWindowReportHost::Warning(const QString &text)
{
    ShowMessageBox(FCommands.Window, QMessageBox::Warning, ReportPageTexts.WarningCaption, text);
}

void TWindowReportHost::Error(const QString &text)
{
    ShowMessageBox(FCommands.Window, QMessageBox::Critical, ReportPageTexts.ErrorCaption, text);
}

bool TWindowReportHost::Confirm(const QString &text, const QString &caption)
{
    // Only a Yes answer confirms; No is the default button, and any other result returns false.
    return ShowMessageBox(FCommands.Window, QMessageBox::Question, caption, text,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool TWindowReportHost::ChoosePrinter(QPrinter &printer)
{
    QWidget *window = FCommands.Window;
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // no printer installed: the report goes to a PDF file
        const QString file =
            QFileDialog::getSaveFileName(window, ReportPageTexts.PdfTitle, QString(), ReportPageTexts.PdfFilter);
        // A cancelled save dialog gives an empty name, which ends printing before the printer is
        // touched.
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
    // The dialog writes the user's choices into the printer; printing goes on only when it is
    // Accepted.
    QPrintDialog dialog(&printer, window);
    return dialog.exec() == QDialog::Accepted;
}

TFetchResult TWindowReportHost::Upload(TReportPage page)
{
    const TCommandHost &host = FCommands;
    // Texts the fetch reports go to the host's prompter.
    const auto tell = [&host](const QString &text) { host.Prompter->Information(text); };
    return FetchReport(FStore, *host.Link, *host.Progress, page, tell);
}

void TWindowReportHost::ShowResult(const QString &text) { FCommands.ShowResult(text); }

void TWindowReportHost::RecyclingReportRead(const TRecyTable &table)
{
    if (OnRecyclingReport)
        OnRecyclingReport(table);
}

std::optional<TArchiveQuery> TWindowReportHost::ChooseArchiveRange()
{
    if (!OnSumArchive)
        return std::nullopt;
    // Starts from the range accepted last in this host, else DefaultArchiveQuery for today's date.
    TArchiveRangeDlg dialog(LastArchiveQuery.value_or(DefaultArchiveQuery(QDate::currentDate())), FCommands.Window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only an accepted dialog replaces the remembered range.
    LastArchiveQuery = dialog.Query();
    return LastArchiveQuery;
}

TArchiveSums TWindowReportHost::SumArchive(const TArchiveQuery &query)
{
    // Without OnSumArchive a default-constructed TArchiveSums is returned.
    return OnSumArchive ? OnSumArchive(query) : TArchiveSums();
}
