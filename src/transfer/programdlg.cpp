/*
 * Lets the main window send a program image to the register. The click handler reuses one open
 * dialog kept on the main window, then passes the chosen path to ProgramDownloadFile. That
 * function validates the image, builds a TProgramDownload and a ProgramPlan exchange on the host's
 * link and progress, and reports either the blocks sent or the failure line. Errors raised along
 * the way become an error box and a result line.
 */
#include "transfer/programdlg.h"
#include "transfer/transfertexts.h"

#include "base/errors.h"
#include "base/settings.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/commandhost.h"
#include "transfer/exchange.h"
#include "transfer/programdownload.h"
#include "transfer/progressform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

// The main window's open dialog of program images, made at first use and
// kept, so that it comes back in the folder used last.
QFileDialog *OpenDialog2(QWidget &window)
{
    // The dialog is found by object name among the window's direct children, so every call after
    // the first returns the same instance.
    auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("OpenDialog2"), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new QFileDialog(&window);
        dialog->setObjectName(QStringLiteral("OpenDialog2"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDefaultSuffix(QStringLiteral("hex"));
        // The starting folder is set only when the dialog is created; later calls keep whatever
        // folder the user last browsed to.
        dialog->setDirectory(QDir::currentPath());
        dialog->setOption(QFileDialog::ReadOnly, false);
    }
    return dialog;
}

} // namespace

void ProgramDownloadFile(const TCommandHost &host, const QString &path)
{
    try {
        TProgramImage image;
        // An invalid image (a bad size or marker) returns false rather than throwing; no exchange
        // is built and the link is untouched.
        if (!image.Open(path)) {
            QApplication::beep();
            host.Prompter->Error(NotValidFileText());
            host.ShowResult(TransferTexts.CommandFailed.arg(TransferTexts.ProgramCommand, NotValidFileText()));
            return;
        }
        // The first block comes from the link's context, so the blocks sent start there and not at
        // block 0.
        TProgramDownload download(image, ReadFirstProgramBlock(host.Link->Context()));
        TExchange exchange(*host.Link, *host.Progress, ProgramPlan);
        // Prepare must run before Run, because it installs the opening, the steps and the closing
        // that Run executes.
        download.Prepare(exchange);
        const TExchangeResult result = exchange.Run();
        // On success the result counts the blocks actually written; any other result gets the
        // exchange's own failure line.
        host.ShowResult(result == erDone ? TransferTexts.ProgramResult.arg(download.BlocksSent())
                                               .arg(exchange.LineDescription())
                                         : exchange.ResultLine(TransferTexts.ProgramCommand, result));
    } catch (const EAppError &e) {
        host.Prompter->Error(e.Message());
        host.ShowResult(TransferTexts.CommandFailed.arg(TransferTexts.ProgramCommand, e.Message()));
    }
}

void ProgramDownloadClick(const TCommandHost &host)
{
    QFileDialog *dialog = OpenDialog2(*host.Window);
    dialog->setWindowTitle(TransferTexts.ProgramFileTitle);
    dialog->setNameFilter(TransferTexts.ProgramFilter);
    // A cancelled dialog, or an accepted one with no file, ends here with nothing sent.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    ProgramDownloadFile(host, dialog->selectedFiles().first());
}

void ConnectProgramDownload(const TCommandHost &host, QAction *programDownloadAction)
{
    host.Connect(programDownloadAction, [&host] { ProgramDownloadClick(host); });
}
