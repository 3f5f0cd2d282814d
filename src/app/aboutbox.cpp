/*
 * Builds the modal About dialog: a framed picture beside a column of name, version, year, build,
 * owner, service-key and folder labels, with a centred OK button that accepts. The constructor
 * leaves "%1" in the version text and the folder label empty. showEvent fills both on every show,
 * so a version text or folder wording taken from the current language still gets the number and
 * the path. ServiceKeysText picks the platform's key description when the program is compiled.
 */
#include "app/aboutbox.h"

#include "base/dialoglook.h"
#include "base/languagefile.h"
#include "app/apptexts.h"
#include "app/icons.h"
#include "base/settings.h"
#include "base/version.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString &companyName, const QString &programDir, QWidget *parent)
    : QDialog(parent), FProgramDir(programDir)
{
    setObjectName(QStringLiteral("AboutBox"));
    SetDialogLook(this);
    setWindowTitle(tr("About..."));
    setModal(true);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The picture is requested at the label's fixed 240 by 180 size, so it fills the frame
    // exactly.
    ProgramIcon->setPixmap(AboutPixmap(QSize(240, 180)));
    ProgramIcon->setFixedSize(240, 180);
    ProgramIcon->setFrameShape(QFrame::StyledPanel);

    NameLabel = new QLabel(QStringLiteral("QV27K PLU manager"), this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    QFont nameFont = NameLabel->font();
    // The program name is bold and four points larger than the dialog's own font.
    nameFont.setPointSize(nameFont.pointSize() + 4);
    nameFont.setBold(true);
    NameLabel->setFont(nameFont);
    // The "%1" placeholder stays in the text until showEvent puts the version number in.
    VersionLabel = new QLabel(tr("Version %1"), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    YearLabel = new QLabel(QStringLiteral("2006"), this);
    YearLabel->setObjectName(QStringLiteral("YearLabel"));
    BuildLabel = new QLabel(tr("Build 20060303"), this);
    BuildLabel->setObjectName(QStringLiteral("BuildLabel"));
    Label3D1 = new QLabel(companyName, this);
    Label3D1->setObjectName(QStringLiteral("Label3D1"));
    QFont ownerFont = Label3D1->font();
    ownerFont.setBold(true);
    Label3D1->setFont(ownerFont);
    Label3D1->setStyleSheet(QStringLiteral("color: darkblue"));
    // the program's name and the owner from SYSTEM.CFG are not translated
    MarkRuntimeText(NameLabel);
    MarkRuntimeText(Label3D1);

    // The X server keeps Ctrl+Alt+F1..F12 for switching consoles, so on
    // Linux the service keys only arrive with Shift added.
    ServiceKeysLabel = new QLabel(ServiceKeysText(), this);
    // Word wrap lets the long service-key sentence break inside the text column instead of
    // widening the dialog.
    ServiceKeysLabel->setObjectName(QStringLiteral("ServiceKeysLabel"));
    ServiceKeysLabel->setWordWrap(true);

    FolderLabel = new QLabel(this);
    FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    // The folder path can be selected with the mouse for copying. It is filled in at show time, so
    // it is marked as run-time text like the owner line.
    FolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MarkRuntimeText(FolderLabel);

    OKButton = new QPushButton(tr("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is pressed by Enter and accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(NameLabel);
    texts->addSpacing(8);
    texts->addWidget(VersionLabel);
    texts->addWidget(YearLabel);
    texts->addWidget(BuildLabel);
    texts->addStretch(1);
    texts->addWidget(Label3D1);
    texts->addSpacing(8);
    texts->addWidget(ServiceKeysLabel);
    texts->addWidget(FolderLabel);
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The "%1" test means only the first show, or a text newly given with the placeholder, is
    // changed. A later show leaves the number already filled in.
    const QString version = VersionLabel->text();
    if (version.contains(QLatin1String("%1")))
        VersionLabel->setText(version.arg(QString::fromLatin1(QV27K_VERSION)));
    // The folder wording is read from AppTexts at each show, so the current language's text is
    // used. The path is cleaned and given native separators, e.g. "C:/QV27K/./bin/" shows as
    // "C:\QV27K\bin" on Windows.
    FolderLabel->setText(AppTexts.ProgramFolder.arg(QDir::toNativeSeparators(QDir::cleanPath(FProgramDir))));
    QDialog::showEvent(event);
}

QString ServiceKeysText()
{
#ifdef Q_OS_WIN
    return TAboutBox::tr("Service keys: Ctrl+Alt+F3 sample data, Ctrl+Alt+F6 memory dump, "
                         "Ctrl+Alt+F8 program download.");
#else
    // Outside Windows the combinations include Shift, and the text gives the console-switching
    // reason itself.
    return TAboutBox::tr("Service keys: Ctrl+Alt+Shift+F3 sample data, Ctrl+Alt+Shift+F6 memory "
                         "dump, Ctrl+Alt+Shift+F8 program download (Ctrl+Alt+F1..F12 switch "
                         "consoles on Linux).");
#endif
}
