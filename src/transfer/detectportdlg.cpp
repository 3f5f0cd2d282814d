/*
 * The port detection dialog shows four rows, each with a COM label, a read-only result field and a
 * device label, plus Detect and Close buttons. It owns its own link, with logging off. It also
 * owns a message prompter, which is used unless SetPrompter supplies another. DetectBtnClick runs
 * a TPortDetector on that link inside the click handler and writes each port's text into its
 * field. Close, Escape and the window's close button all go through CloseBtnClick, which sets the
 * flag the detector polls and cancels the link.
 */
#include "transfer/detectportdlg.h"

#include "base/dialoglook.h"
#include "base/errors.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"
#include "transfer/detectport.h"
#include "transfer/messageprompter.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

TDetectPortDlg::TDetectPortDlg(TRunContext &context, QWidget *parent)
    : QDialog(parent), FContext(context), FOwnPrompter(new TMessagePrompter(this)), FPrompter(FOwnPrompter)
{
    setObjectName(QStringLiteral("DetectPortDlg"));
    SetDialogLook(this);
    setWindowTitle(tr("Detect port"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    VornIBusComm1 = new TVornIBusComm(new TQtSerialService(context), context, this);
    VornIBusComm1->setObjectName(QStringLiteral("VornIBusComm1"));
    // This is only a starting name; the detector sets the name of each port it tries.
    VornIBusComm1->SetCommName(QStringLiteral("COM2"));
    VornIBusComm1->LogEnabled = false;
    VornIBusComm1->SetPrompter(FPrompter);

    auto *grid = new QGridLayout(this);
    // Pointers to the member pointers let one loop both create each row's widgets and store them
    // in the public members.
    QLabel **labels[] = {&Label1, &Label2, &Label3, &Label4};
    QLineEdit **edits[] = {&Edit1, &Edit2, &Edit3, &Edit4};
    QLabel **devices[] = {&Device1, &Device2, &Device3, &Device4};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        QLabel *label = *labels[i] = new QLabel(QStringLiteral("COM%1 :").arg(n), this);
        label->setObjectName(QStringLiteral("Label") + n);
        QLineEdit *edit = *edits[i] = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit") + n);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setMinimumWidth(140);
        QLabel *device = *devices[i] = new QLabel(this);
        device->setObjectName(QStringLiteral("Device") + n);
        device->setEnabled(false);
#ifdef Q_OS_WIN
        device->hide();
#endif
        FEdits[i] = edit;
        FDevices[i] = device;
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(device, i, 2);
    }
    DetectBtn = new QPushButton(tr("&Detect"), this);
    DetectBtn->setObjectName(QStringLiteral("DetectBtn"));
    CloseBtn = new QPushButton(tr("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(DetectBtn, &QPushButton::clicked, this, &TDetectPortDlg::DetectBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TDetectPortDlg::CloseBtnClick);
    grid->addWidget(DetectBtn, 0, 3);
    grid->addWidget(CloseBtn, 1, 3);
    grid->setColumnStretch(2, 1);
}

TDetectPortDlg::~TDetectPortDlg() { delete FOwnPrompter; }

void TDetectPortDlg::SetPrompter(TPrompter *prompter)
{
    // Null restores the dialog's own prompter. The link gets the same prompter, so its error boxes
    // appear in the same place.
    FPrompter = prompter ? prompter : FOwnPrompter;
    VornIBusComm1->SetPrompter(FPrompter);
}

void TDetectPortDlg::ShowDevices()
{
    for (int i = 0; i < 4; ++i)
        FDevices[i]->setText(FContext.ResolvePortDevice(ComPortName(i + 1)));
}

void TDetectPortDlg::Execute()
{
    // The fields are cleared on each showing so that the last run's results do not stay visible.
    for (QLineEdit *edit : FEdits)
        edit->clear();
    DetectBtn->setEnabled(true);
    ShowDevices();
    FClosed = false;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void TDetectPortDlg::DetectBtnClick()
{
    // A click that arrives while a run is still going returns at once.
    if (FRunning)
        return;
    FRunning = true;
    FClosed = false;
    DetectBtn->setEnabled(false);
    for (QLineEdit *edit : FEdits) {
        edit->clear();
        // repaint draws the field now; the event loop gets control back only after Run ends.
        edit->repaint();
    }
    ShowDevices();
    TPortDetector detector(*VornIBusComm1, *FPrompter, FContext);
    detector.OnField = [this](int port, const QString &text) {
        Edit(port)->setText(text);
        Edit(port)->repaint();
    };
    // FClosed is set by CloseBtnClick, and the detector reads it after each port that does not
    // answer.
    detector.Stopped = [this] { return FClosed; };
    try {
        detector.Run();
    } catch (const EAppError &e) {
        FPrompter->Error(e.Message());
    }
    // A log that could not be written is warned of once, after the whole run.
    if (!VornIBusComm1->LogError().isEmpty())
        FPrompter->Warning(VornIBusComm1->LogWarning());
    DetectBtn->setEnabled(true);
    FRunning = false;
}

void TDetectPortDlg::CloseBtnClick()
{
    FClosed = true;
    // Cancelling the link breaks off an exchange in progress before the dialog ends.
    VornIBusComm1->Cancel();
    hide();
    done(QDialog::Rejected);
}

// Escape comes through reject, so it stops and cancels a run just as Close does.
void TDetectPortDlg::reject() { CloseBtnClick(); }

void TDetectPortDlg::closeEvent(QCloseEvent *event)
{
    // The close is accepted, and CloseBtnClick ends the dialog so that a running detection stops
    // too.
    event->accept();
    CloseBtnClick();
}
