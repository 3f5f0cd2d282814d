#pragma once
// The About box: picture, program name, version texts and the owner line.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *NameLabel;
    QLabel *VersionLabel, *YearLabel, *BuildLabel;
    QLabel *Label3D1;  // owner line: [Version] CompanyName
    QPushButton *OKButton;
};
