#pragma once
// TParaDlg, "Parameter": the machine parameters of section [Default] in
// SYSTEM.CFG. "Download" saves them and writes them to the register;
// "Save && Exit" (and every other way of closing) only saves them.

#include "base/runcontext.h"
#include "images/paraimage.h"

#include <QDialog>
#include <QSpinBox>

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

// A spin edit whose value changes only through its arrows (and the arrow
// keys), never by typing.
class TArrowSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TArrowSpinEdit(int minimum, int maximum, QWidget *parent = nullptr);
};

class TParaDlg : public QDialog {
    Q_OBJECT
public:
    // context: the program folder whose SYSTEM.CFG the dialog shows and its
    // code page and decimal separator; it must outlive the dialog.
    explicit TParaDlg(const TRunContext &context, QWidget *parent = nullptr);

    // Loads SYSTEM.CFG of the program folder, shows the dialog modally and
    // saves the settings however it was closed. True when it closed with
    // "Download". A settings file that cannot be written raises EFileError.
    bool Execute();

    // Every control from section [Default] of the file (defaults for
    // missing keys), then UpdateVatEdits.
    void LoadSettings(const QString &fileName);
    // Every key of section [Default] from its control.
    void SaveSettings(const QString &fileName);
    // The VAT edit of the tax-free rate is disabled, the others enabled.
    void UpdateVatEdits();
    void TaxFreeCBChange() { UpdateVatEdits(); }

    // The controls' values as the settings file keeps them.
    TParaSettings Settings() const;
    void SetSettings(const TParaSettings &settings);

    QScrollArea *ScrollBox1;
    QGroupBox *ClerkGB, *HeaderGB, *OtherGB, *BCodeGB, *VatGB;
    std::array<QLineEdit *, ClerkCount> ClerkNameEd{};
    std::array<QLineEdit *, HeaderCount> HeaderEd{};
    QLineEdit *DecRateME, *IncRateME;
    TArrowSpinEdit *PrnDenSE;
    QGroupBox *PaperTypeRG;
    QButtonGroup *PaperTypeButtons;
    std::array<TArrowSpinEdit *, BCodeCount> BCodeSE{};
    std::array<QLineEdit *, VatCount> VATME{};
    QComboBox *TaxFreeCB;
    QPushButton *BitBtn1;  // "Download"
    QPushButton *BitBtn2;  // "Save && Exit"

private:
    // The rate masks with the system's decimal separator.
    void FormCreate();
    QLineEdit *NewRateEdit(const char *name);

    const TRunContext &FContext;
};
