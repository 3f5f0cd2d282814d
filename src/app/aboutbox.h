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
    // companyName: the owner line (SYSTEM.CFG [Version] CompanyName);
    // programDir: the program folder the run uses.
    TAboutBox(const QString &companyName, const QString &programDir, QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *NameLabel;
    QLabel *VersionLabel, *YearLabel, *BuildLabel;
    QLabel *Label3D1;  // owner line: [Version] CompanyName
    QLabel *ServiceKeysLabel;  // how the hidden service keys are pressed here
    QLabel *FolderLabel;       // the program folder in use
    QPushButton *OKButton;

protected:
    // Fills in the version number ("%1" of the version text, as the language
    // file may give it) and the program folder, in the language's words.
    void showEvent(QShowEvent *event) override;

private:
    QString FProgramDir;
};
