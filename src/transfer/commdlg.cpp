/*
 * Builds and runs the communication setting dialog: a port combo, a baud rate radio group, and
 * parity and stop bit groups that are disabled and fixed at their first choice. Execute reads the
 * stored port and rate index into the run context and shows them. It then runs the dialog modally
 * and, on OK, writes both back to [Comm] in the settings file. ShowDevice follows the port combo
 * and shows which device the chosen COM name resolves to. changeEvent puts back the texts taken
 * from TransferTexts when the language changes.
 */
#include "transfer/commdlg.h"
#include "transfer/transfertexts.h"

#include "base/dialoglook.h"
#include "base/settings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A radio group: a titled box with the items in columns, top to bottom.
QGroupBox *RadioGroup(QWidget *parent, const char *name, const QString &title,
                      const QStringList &items, int columns, QButtonGroup *&buttons)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    buttons = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    // The number of rows needed for the items in the given number of columns, rounded up. For
    // example, 5 rates in 2 columns give 3 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        // Each button's id is its index in items; Execute uses these ids to match BaudRateIndex
        // and to read checkedId.
        buttons->addButton(button, i);
        // Items fill the grid column by column. With 3 rows, items 0 to 2 go to column 0 and items
        // 3 and 4 go to column 1.
        grid->addWidget(button, i % rows, i / rows);
    }
    return box;
}

}  // namespace

TCommDlg::TCommDlg(TRunContext &context, QWidget *parent) : QDialog(parent), FContext(context)
{
    setObjectName(QStringLiteral("CommDlg"));
    SetDialogLook(this);
    setWindowTitle(tr("Communication setting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    BaudRateRG = RadioGroup(this, "BaudRateRG", tr("&Baud rate"),
                            {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                             QStringLiteral("57600"), QStringLiteral("115200")},
                            2, BaudRateButtons);
    ParityRG = RadioGroup(this, "ParityRG", tr("&Parity"),
                          {TransferTexts.ParityNone, TransferTexts.ParityOdd, TransferTexts.ParityEven,
                           TransferTexts.ParityMark, TransferTexts.ParitySpace},
                          1, ParityButtons);
    // Parity and stop bits are checked at their first choice and then disabled, so they only show
    // the fixed line format.
    ParityButtons->button(0)->setChecked(true);
    ParityRG->setEnabled(false);
    StopBitsRG = RadioGroup(this, "StopBitsRG", tr("&StopBits"),
                            {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, 3,
                            StopBitsButtons);
    StopBitsButtons->button(0)->setChecked(true);
    StopBitsRG->setEnabled(false);

    PortCB = new QComboBox(this);
    PortCB->setObjectName(QStringLiteral("PortCB"));
    // Index 0 is the entry for no port and indices 1 to 4 are COM1 to COM4, so the combo index is
    // the stored port number itself.
    PortCB->addItems({TransferTexts.PortNone, QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                      QStringLiteral("COM4")});
    DeviceLabel = new QLabel(this);
    DeviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    DeviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
#ifdef Q_OS_WIN
    DeviceLabel->hide();
#endif
    // The device label follows every port change, including the one Execute makes when it loads
    // the stored port.
    connect(PortCB, &QComboBox::currentIndexChanged, this, &TCommDlg::ShowDevice);

    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *portLabel = new QLabel(tr("Port:"), this);
    portLabel->setObjectName(QStringLiteral("PortLabel"));
    portLabel->setBuddy(PortCB);
    auto *grid = new QGridLayout(this);
    grid->addWidget(portLabel, 0, 0);
    grid->addWidget(PortCB, 0, 1);
    grid->addWidget(DeviceLabel, 1, 0, 1, 2);
    grid->addWidget(BaudRateRG, 2, 0, 1, 2);
    // The parity group spans rows 0 to 2 of column 2, beside the port and rate; the buttons column
    // spans all four rows.
    grid->addWidget(ParityRG, 0, 2, 3, 1);
    grid->addWidget(StopBitsRG, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 4, 1);
}

void TCommDlg::ShowDevice()
{
    const int port = PortCB->currentIndex();
    // Index 0 (no port) and -1 (nothing selected) both show the no-port text instead of resolving
    // a device.
    if (port <= 0) {
        DeviceLabel->setText(TransferTexts.NoPortDevice);
        return;
    }
    const QString name = ComPortName(port);
    DeviceLabel->setText(TransferTexts.PortOpens.arg(name, FContext.ResolvePortDevice(name)));
}

void TCommDlg::changeEvent(QEvent *event)
{
    // The language file is applied after the dialog is made: the texts
    // set here come again from it.
    if (event->type() == QEvent::LanguageChange) {
        const QStringList parity = {TransferTexts.ParityNone, TransferTexts.ParityOdd, TransferTexts.ParityEven,
                                    TransferTexts.ParityMark, TransferTexts.ParitySpace};
        // The texts are in the constructor's order, so button i keeps its id and its meaning.
        for (int i = 0; i < parity.size(); ++i)
            ParityButtons->button(i)->setText(parity.at(i));
        // Only item 0 is a translated text; the COM names stay as they are.
        PortCB->setItemText(0, TransferTexts.PortNone);
    }
    QDialog::changeEvent(event);
}

bool TCommDlg::Execute()
{
    FContext.ReadCommSettings();
    // A value outside the lists (a hand-edited file) selects nothing; it is
    // then kept as it is when OK is pressed.
    PortCB->setCurrentIndex(FContext.PortNumber >= 0 && FContext.PortNumber < PortCB->count() ? FContext.PortNumber : -1);
    // An exclusive group does not let its checked button be unchecked. Exclusivity is turned off
    // here so that every button can be cleared when BaudRateIndex matches no id, and then turned
    // back on.
    BaudRateButtons->setExclusive(false);
    for (QAbstractButton *button : BaudRateButtons->buttons())
        button->setChecked(BaudRateButtons->id(button) == FContext.BaudRateIndex);
    BaudRateButtons->setExclusive(true);
    // This is called directly because setCurrentIndex signals only when the index changes;
    // otherwise the label could keep the text from the last showing.
    ShowDevice();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PortCB->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    if (PortCB->currentIndex() >= 0)
        FContext.PortNumber = PortCB->currentIndex();
    if (BaudRateButtons->checkedId() >= 0)
        FContext.BaudRateIndex = BaudRateButtons->checkedId();
    // Both values are written on every OK, even when they did not change.
    TIniFile ini = FContext.SettingsFile();
    ini.WriteInteger(QStringLiteral("Comm"), QStringLiteral("Port"), FContext.PortNumber);
    ini.WriteInteger(QStringLiteral("Comm"), QStringLiteral("BaudRate"), FContext.BaudRateIndex);
    return true;
}
