/*
 * Shows a fleet download as a table with one row per register, fed by the runner's StepShown and
 * RegisterEnded signals, and provides RunFleetDownload, which writes the current tables to a
 * temporary set and drives the runner. The dialog is shown before the runner's blocking Run, so
 * rows update during it. Ended then switches the dialog to its summary state, and exec waits for
 * the user to close it. Until Ended is called, the Cancel button, Esc and the title bar cancel the
 * runner instead of closing the dialog.
 */
#include "transfer/fleetdlg.h"

#include "base/runcontext.h"

#include "base/dialoglook.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/fleetrunner.h"
#include "transfer/transfertexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column indices of the grid; fcCount is the number of columns.
enum TColumn { fcRegister, fcProgress, fcTime, fcFile, fcCount };

}  // namespace

TFleetDlg::TFleetDlg(TFleetRunner &runner, const TRunContext &context, QWidget *parent)
    : QDialog(parent), FRunner(runner)
{
    setObjectName(QStringLiteral("FleetDlg"));
    SetListDialogLook(this, QStringLiteral("FleetDlg"), context.SettingsFile());
    setWindowTitle(TransferTexts.FleetTitle);

    // One row per register in the runner's order, so row i shows outcome i.
    RegisterGrid = new QTableWidget(int(runner.Registers().size()), fcCount);
    RegisterGrid->setObjectName(QStringLiteral("RegisterGrid"));
    RegisterGrid->setHorizontalHeaderLabels({TransferTexts.FleetRegisterHead, TransferTexts.FleetProgressHead,
                                             TransferTexts.FleetTimeHead, TransferTexts.FleetFileHead});
    RegisterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RegisterGrid->verticalHeader()->setVisible(false);
    RegisterGrid->setWordWrap(false);
    RegisterGrid->verticalHeader()->setDefaultSectionSize(RegisterGrid->fontMetrics().height() + 8);
    RegisterGrid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < runner.Registers().size(); ++i) {
        // Items are created up front because ShowRow only sets text on existing items.
        for (int c = 0; c < fcCount; ++c)
            RegisterGrid->setItem(i, c, new QTableWidgetItem);
        ShowRow(i);
    }
    SummaryLabel = new QLabel;
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    CancelBtn = new QPushButton(TransferTexts.CancelButton);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Before Ended the button cancels the runner and the dialog stays open; after Ended the same
    // button closes it.
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        if (FEnded)
            accept();
        else
            FRunner.Cancel();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RegisterGrid);
    layout->addWidget(SummaryLabel);
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);

    connect(&runner, &TFleetRunner::StepShown, this, [this](int i) { ShowRow(i); });
    connect(&runner, &TFleetRunner::RegisterEnded, this, [this](int i) {
        ShowRow(i);
        RegisterGrid->resizeColumnsToContents();
    });
}

void TFleetDlg::ShowRow(int i)
{
    const TFleetOutcome &o = FRunner.Outcomes().at(i);
    RegisterGrid->item(i, fcRegister)->setText(o.Name);
    // While a register runs, this column shows its latest step; once it has ended, its result (the
    // OK text or the failure).
    RegisterGrid->item(i, fcProgress)->setText(o.Ended ? o.Result : o.Step);
    RegisterGrid->item(i, fcTime)->setText(o.Ended ? FleetTimeText(o.Milliseconds) : QString());
    RegisterGrid->item(i, fcFile)->setText(o.File);
}

void TFleetDlg::Ended()
{
    FEnded = true;
    const QList<TFleetOutcome> &outcomes = FRunner.Outcomes();
    for (int i = 0; i < outcomes.size(); ++i)
        ShowRow(i);
    // ok counts outcomes marked Ok and the failed count is the rest. For example, 4 registers with
    // 3 ok give the summary arguments 4, 3, 1.
    const auto ok = std::count_if(outcomes.cbegin(), outcomes.cend(), [](const TFleetOutcome &o) { return o.Ok; });
    SummaryLabel->setText(TransferTexts.FleetSummary
                              .arg(outcomes.size())
                              .arg(ok)
                              .arg(outcomes.size() - ok));
    CancelBtn->setText(TransferTexts.CloseButton);
    RegisterGrid->resizeColumnsToContents();
}

void TFleetDlg::reject()
{
    if (FEnded)
        QDialog::reject();
    else
        FRunner.Cancel();
}

QString FleetProgramPath()
{
#ifdef Q_OS_WIN
    // The command line program is looked up in the manager's own executable folder, with .exe
    // added on Windows.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qv27k.exe"));
#else
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qv27k"));
#endif
}

QStringList FleetDownloadCommand(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo, const QString &setPath,
                                 bool verify)
{
    QStringList command{QStringLiteral("download"), setPath};
    // PLU takes precedence over department, and any other selection gives --recy. For example, PLU
    // with range 1 to 500 and verify gives "download SET --plu 1-500 --verify".
    if (selection.Contains(ikPLU))
        command << QStringLiteral("--plu") << QStringLiteral("%1-%2").arg(rangeFrom).arg(rangeTo);
    else if (selection.Contains(ikDepartment))
        command << QStringLiteral("--dept");
    else
        command << QStringLiteral("--recy");
    if (verify)
        command << QStringLiteral("--verify");
    return command;
}

bool RunFleetDownload(QWidget *parent, const TRunContext &context, const QString &fleetFile, TItemKinds selection, qint32 rangeFrom,
                      qint32 rangeTo, bool verify, const TDownloadSource &source, TPrompter &prompter,
                      QString *summary)
{
    // The fleet file is read first, so an unusable one throws before any selection or name check.
    const QList<TFleetRegister> registers = ReadFleetFile(fleetFile, context);
    if (!selection.Contains(ikPLU) && !selection.Contains(ikDepartment) && !selection.Contains(ikRecycling))
        return false;
    TDownload check(selection, rangeFrom, rangeTo, source, prompter);
    if (!check.CheckNames())
        return false;

    // What every register receives: the tables as they are now. Writing
    // them out for the children is not saving the user's work.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EFileError(QStringLiteral("Cannot create a temporary folder: %1").arg(dir.errorString()));
    // QTemporaryDir removes dir when the function returns, which is after exec, so the set lasts
    // until the dialog is closed.
    const QString set = dir.filePath(QStringLiteral("FLEET.PLU"));
    // The flag is restored after the write, so writing the set for the children does not count as
    // saving the user's tables.
    const bool modified = TablesModified;
    SaveTables(source.PLU, source.Department, set);
    TablesModified = modified;

    // The progress column shows each register's bar.
    TFleetRunner runner(registers, FleetProgramPath(), {FleetProgressBarOption},
                        FleetDownloadCommand(selection, rangeFrom, rangeTo, set, verify));
    TFleetDlg dlg(runner, context, parent);
    // The dialog is application modal but shown without exec, so runner.Run's own event loop both
    // serves the children and repaints the rows.
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    runner.Run(FleetDeadlineMs);
    dlg.Ended();
    // The summary is copied before exec, so the caller receives it however the user later closes
    // the dialog.
    if (summary)
        *summary = dlg.SummaryLabel->text();
    dlg.exec();
    return true;
}
