#pragma once
// The About box: picture, program name, version texts and the owner line.

#include <QDialog>

class QLabel;
class QPushButton;

// How the hidden service keys are pressed on this platform.
QString ServiceKeysText();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // companyName: the owner line (SYSTEM.CFG [Version] CompanyName).
    explicit TAboutBox(const QString &companyName, QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *NameLabel;
    QLabel *VersionLabel, *YearLabel, *BuildLabel;
    QLabel *Label3D1;  // owner line: [Version] CompanyName
    QLabel *ServiceKeysLabel;  // how the hidden service keys are pressed here
    QPushButton *OKButton;
};
