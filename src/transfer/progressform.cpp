/*
 * Draws the progress sink as one fixed-size, non-modal top-level dialog. TProgressSink owns the
 * state and calls the drawing overrides here: they disable the main window while shown, paint the
 * status red on failure and swap Cancel for OK. Escape, a close request, OK and Cancel all route
 * to the sink's Close or Cancel. The sink's state therefore stays the single record of whether an
 * exchange runs.
 */
#include "transfer/progressform.h"

#include "base/dialoglook.h"
#include "base/languagefile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

// FMainWindow is a QPointer, so if the main window is deleted, Shown and Closed skip it instead of
// touching a dangling pointer.
TProgressForm::TProgressForm(QWidget *mainWindow) : QDialog(nullptr), FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ProgressForm"));
    SetDialogLook(this);
    // A dialog border without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("Progress"));
    setModal(false);

    const auto caption = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    StatusCaption = caption("StatusCaption", tr("Status:"));
    CurCaption = caption("CurCaption", tr("Current package:"));
    TotalCaption = caption("TotalCaption", tr("Total Packages:"));
    StatusLabel = caption("StatusLabel", QString());
    StatusLabel->setAutoFillBackground(true);
    StatusLabel->setMinimumWidth(260);
    StatusLabel->setMargin(2);
    CurLabel = caption("CurLabel", QStringLiteral("0"));
    TotalLabel = caption("TotalLabel", QStringLiteral("0"));
    MarkRuntimeText(CurLabel);
    MarkRuntimeText(TotalLabel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    OKBtn = new QPushButton(tr("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->hide();
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TProgressForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TProgressForm::CancelBtnClick);

    auto *grid = new QGridLayout(this);
    grid->addWidget(StatusCaption, 0, 0);
    grid->addWidget(StatusLabel, 0, 1, 1, 2);
    grid->addWidget(CurCaption, 1, 0);
    grid->addWidget(CurLabel, 1, 1, 1, 2);
    grid->addWidget(TotalCaption, 2, 0);
    grid->addWidget(TotalLabel, 2, 1, 1, 2);
    grid->addWidget(ProgressBar1, 3, 0, 1, 3);
    // OK takes Cancel's place: both stand in the same cell, one at a time.
    grid->addWidget(CancelBtn, 4, 2, Qt::AlignRight);
    grid->addWidget(OKBtn, 4, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // The size is fixed to what the layout needs, but never less than 380 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TProgressForm::OKBtnClick() { Close(); }

void TProgressForm::CancelBtnClick() { Cancel(); }

void TProgressForm::reject()
{
    // In the Closed state, Escape does nothing.
    if (State() == psErrorShown)
        OKBtnClick();
    else if (State() == psRunning)
        CancelBtnClick();
}

void TProgressForm::closeEvent(QCloseEvent *event)
{
    // Only OK and Cancel close the dialog (or the exchange itself).
    event->ignore();
    // A close request from the window manager is therefore handled exactly like Escape.
    reject();
}

void TProgressForm::Shown()
{
    if (FMainWindow) {
        FMainWindow->setEnabled(false);
        // Not a child (the main window is disabled), but kept above it by
        // the window manager, so a click on the main window does not hide it.
        winId();
        if (QWindow *main = FMainWindow->window()->windowHandle())
            windowHandle()->setTransientParent(main);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TProgressForm::Closed()
{
    hide();
    if (FMainWindow)
        FMainWindow->setEnabled(true);
}

void TProgressForm::StatusShown(const QString &text, bool isError)
{
    QPalette palette = StatusLabel->palette();
    if (isError) {
        QApplication::beep();
        // White on red marks the failure; the else branch restores the usual button colours, so a
        // later running step loses the red.
        palette.setColor(QPalette::Window, Qt::red);
        palette.setColor(QPalette::WindowText, Qt::white);
    } else {
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
    }
    StatusLabel->setPalette(palette);
    // A failure may explain itself on further lines: the title keeps the
    // first, the status shows them all, the form grows to hold them.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();  // the command line's indent of the explanation
    StatusLabel->setText(lines.join(QLatin1Char('\n')));
    setWindowTitle(lines.first());
    const bool explained = lines.size() > 1;
    // The size is recomputed only when the number of lines switches between one and several, not
    // on every status.
    if (explained != StatusLabel->wordWrap()) {
        StatusLabel->setWordWrap(explained);
        StatusLabel->setMinimumWidth(explained ? 480 : 260);
        // setFixedSize locked both limits; they are reopened here so the activated layout can
        // report a new size hint before the size is fixed again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (layout())
            layout()->activate();
        setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    }
    if (isError) {
        CancelBtn->hide();
        OKBtn->show();
        // Making OK the default and focused lets Enter dismiss the failure.
        OKBtn->setDefault(true);
        OKBtn->setFocus();
    } else {
        OKBtn->hide();
        CancelBtn->show();
    }
    // Paints at once rather than scheduling an update.
    StatusLabel->repaint();
}

void TProgressForm::CountsChanged(int current, int total)
{
    CurLabel->setText(QString::number(current));
    TotalLabel->setText(QString::number(total));
    // A total of 0 keeps the bar's last range, so Show's (0, 0) only sets the value back to 0.
    if (total > 0)
        ProgressBar1->setRange(0, total);
    // Clamped to the range: with a range of 0 to 8, a current of 9 shows as 8.
    ProgressBar1->setValue(qBound(ProgressBar1->minimum(), current, ProgressBar1->maximum()));
}
