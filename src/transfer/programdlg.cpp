#include "transfer/programdlg.h"

#include "base/errors.h"
#include "app/mainform.h"
#include "base/settings.h"
#include "link/prompter.h"
#include "link/vornibus.h"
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
QFileDialog *OpenDialog2(TMainForm &form)
{
    auto *dialog = form.findChild<QFileDialog *>(QStringLiteral("OpenDialog2"), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new QFileDialog(&form);
        dialog->setObjectName(QStringLiteral("OpenDialog2"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QObject::tr("Binary Files (*.hex)"));
        dialog->setDefaultSuffix(QStringLiteral("hex"));
        dialog->setDirectory(QDir::currentPath());
        dialog->setOption(QFileDialog::ReadOnly, false);
    }
    return dialog;
}

} // namespace

void ProgramDownloadFile(TMainForm &form, const QString &path)
{
    try {
        TProgramImage image;
        if (!image.Open(path)) {
            QApplication::beep();
            form.Prompter->Error(NotValidFileText());
            return;
        }
        TProgramDownload download(image, FirstProgramBlock);
        TExchange exchange(*form.VornIBusComm1, *form.ProgressForm, ProgramPlan);
        download.Prepare(exchange);
        if (exchange.Run() == erDone)
            form.ShowMessage(QObject::tr("Program download: %1 blocks sent on %2")
                                 .arg(download.BlocksSent())
                                 .arg(exchange.LineDescription()));
    } catch (const EAppError &e) {
        form.Prompter->Error(e.Message());
    }
}

void ProgramDownloadClick(TMainForm &form)
{
    QFileDialog *dialog = OpenDialog2(form);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    ProgramDownloadFile(form, dialog->selectedFiles().first());
}

void ConnectProgramDownload(TMainForm &form)
{
    form.ConnectCommand(form.ProgramDownloadAction, &ProgramDownloadClick);
}
