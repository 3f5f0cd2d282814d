/*
 * Holds the memory range dialog, the command that uses it, and the helpers that open a file in a
 * text editor. The dialog filters the keys typed into Edit1 down to hex digits and control
 * characters. Run gives a TMemoryRange only after OK and when both fields convert.
 * MemoryRangeActionClick runs an upload exchange on the host's link with that range, writes the
 * listing and opens the log file through OpenInTextEditor. OpenInTextEditor tries the test hook
 * first, then the platform editor, then one built-in viewer shared by all calls.
 */
#include "transfer/datadlg.h"
#include "transfer/transfertexts.h"
#include "base/dialoglook.h"
#include "transfer/textviewer.h"

#include "base/dialogbuttons.h"
#include "base/errors.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"
#include "transfer/commandhost.h"
#include "transfer/progressform.h"

#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QPointer>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

TDataDlg::TDataDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataDlg"));
    SetDialogLook(this);
    setWindowTitle(tr("Data range"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Only Edit1 is filtered; Edit2 takes any text, and Results turns down a count that does not
    // convert.
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(QStringLiteral("8"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label1 = new QLabel(tr("&Base addr(hex):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(tr("&Package count::"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(Edit2);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RomBtn = new QRadioButton(tr("ROM"), RadioGroup1);
    RamBtn = new QRadioButton(tr("RAM"), RadioGroup1);
    RomBtn->setChecked(true);
    FAreas = new QButtonGroup(this);
    // The button ids are the area values themselves, so checkedId maps straight to maROM or maRAM.
    FAreas->addButton(RomBtn, maROM);
    FAreas->addButton(RamBtn, maRAM);
    auto *areas = new QHBoxLayout(RadioGroup1);
    areas->addWidget(RomBtn);
    areas->addWidget(RamBtn);

    QDialogButtonBox *buttons = OkCancelButtons(this, OKBtn, CancelBtn);

    auto *fields = new QFormLayout;
    fields->addRow(Label1, Edit1);
    fields->addRow(Label2, Edit2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(RadioGroup1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TDataDlg::Edit1Accepts(QChar c)
{
    const char16_t u = c.unicode();
    // Characters below 0x20, and 0x7F, are control characters; they are let through so that keys
    // such as Backspace still work.
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f') || u < 0x20 || u == 0x7F;
}

bool TDataDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        // Keys that type text go through only when every character is
        // accepted; keys without text (arrows, Delete) are left alone.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        for (const QChar c : text)
            if (!Edit1Accepts(c))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TDataDlg::Results(TMemoryRange &range) const
{
    bool startOk = false, countOk = false;
    // The start is read in base 16, so "1A" gives 26. An empty field, a field with characters that
    // are not hex, or a value over 32 bits fails to convert.
    const quint32 start = Edit1->text().trimmed().toUInt(&startOk, 16);
    const int count = Edit2->text().trimmed().toInt(&countOk, 10);
    if (!startOk || !countOk)
        return false;
    range.StartPage = start;
    range.Count = count;
    // Any id other than maRAM, including -1 when no button is checked, becomes maROM.
    range.Area = FAreas->checkedId() == maRAM ? maRAM : maROM;
    return true;
}

bool TDataDlg::Run(const QString &title, TMemoryRange &range)
{
    setWindowTitle(title);
    if (exec() != QDialog::Accepted)
        return false;
    // range is written only when both fields convert, so on false the caller's range is left as it
    // was.
    if (!Results(range)) {
        QApplication::beep();
        return false;
    }
    return true;
}

namespace {

// The opener set for tests. It is empty by default, which sends OpenInTextEditor down the platform
// path.
std::function<void(const QString &)> gEditorOpener;

} // namespace

// A nullptr makes an empty std::function, which fails the check in OpenInTextEditor and so
// restores the default behaviour.
void SetTextEditorOpener(std::function<void(const QString &)> opener) { gEditorOpener = std::move(opener); }

bool DesktopHasTextEditor()
{
#ifdef Q_OS_WIN
    return true;
#else
    // xdg-open starts happily and then finds nothing to run; ask first
    // whether the desktop names a program for text files.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("text/plain")});
    // The query gets at most three seconds; on timeout it is killed and given another second to
    // end, and no editor is assumed.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // An exit code of 0 with a non-empty answer means the desktop names a default program for
    // text/plain.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

void OpenInTextEditor(const QString &path, const TRunContext &context, QWidget *parent)
{
    if (gEditorOpener) {
        gEditorOpener(path);
        return;
    }
#ifdef Q_OS_WIN
    // startDetached returns without waiting for the editor. If notepad cannot be started, the file
    // falls through to the built-in viewer.
    if (QProcess::startDetached(QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(path)}))
        return;
#else
    if (DesktopHasTextEditor() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
#endif
    // No editor to hand the file to: the program's own viewer shows it.
    static QPointer<TTextViewer> viewer;
    // The viewer is shared across calls. The QPointer becomes null when WA_DeleteOnClose deletes
    // the viewer, so the next call makes a new one. While it lives, the context and parent from
    // its creation are kept.
    if (!viewer) {
        viewer = new TTextViewer(context, parent);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->ShowFile(path);
}

void MemoryRangeActionClick(const TCommandHost &host, TDataDlg &dlg)
{
    TMemoryRange range;
    if (!dlg.Run(TransferTexts.DumpRangeTitle, range))
        return;
    try {
        TMemoryRangeUpload upload(range, host.Link->Context());
        TExchange exchange(*host.Link, *host.Progress, MemoryRangePlan);
        // The upload's steps have to be added to the exchange before Run.
        upload.AddSteps(exchange);
        const TExchangeResult result = exchange.Run();
        // Any result other than erDone is reported through ResultLine, and the listing and editor
        // are skipped.
        if (result != erDone) {
            host.ShowResult(exchange.ResultLine(TransferTexts.DumpCommand, result));
            return;
        }
        upload.WriteListing();
        host.ShowResult(TransferTexts.DumpResult
                             .arg(upload.PagesRead())
                             .arg(QDir::toNativeSeparators(MemoryLogFile(host.Link->Context()))));
        OpenInTextEditor(MemoryLogFile(host.Link->Context()), host.Link->Context(), host.Window);
    } catch (const EAppError &e) {
        host.Prompter->Error(e.Message());
        host.ShowResult(TransferTexts.CommandFailed.arg(TransferTexts.DumpCommand, e.Message()));
    }
}

void ConnectMemoryRange(const TCommandHost &host, QAction *memoryRangeAction, TDataDlg &dlg)
{
    // The lambda keeps references to host and dlg, so both must outlive the action's connection.
    host.Connect(memoryRangeAction, [&host, &dlg] { MemoryRangeActionClick(host, dlg); });
}
