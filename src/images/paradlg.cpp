/*
 * Builds the "Parameter" dialog in code and moves its values to and from the settings file. The
 * constructor lays out group boxes for clerks, header lines, other settings, barcodes and VAT in a
 * scroll area, then sets the rate masks. Execute loads the file into the controls, runs the dialog
 * modally and saves the controls back however it closed. Settings and SetSettings carry all values
 * between the controls and TParaSettings. The tax-free choice decides which VAT edit is disabled.
 */
#include "images/paradlg.h"

#include "base/dialoglook.h"
#include "base/inifile.h"
#include "base/languagefile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

TArrowSpinEdit::TArrowSpinEdit(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    // Making the embedded line edit read-only blocks typing while the arrows still step the value.
    lineEdit()->setReadOnly(true);
}

TParaDlg::TParaDlg(const TRunContext &context, QWidget *parent) : QDialog(parent), FContext(context)
{
    setObjectName(QStringLiteral("ParaDlg"));
    SetDialogLook(this);
    setWindowTitle(tr("Parameter"));

    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);

    ClerkGB = new QGroupBox(tr("&Clerk"));
    ClerkGB->setObjectName(QStringLiteral("ClerkGB"));
    auto *clerks = new QFormLayout(ClerkGB);
    for (int n = 1; n <= ClerkCount; ++n) {
        QLineEdit *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("ClerkNameEd%1").arg(n));
        // The same length that BuildParameterBlock gives each clerk name's byte field.
        edit->setMaxLength(ClerkNameLength);
        ClerkNameEd[n - 1] = edit;
        clerks->addRow(tr("Clerk%1 name:").arg(n), edit);
    }

    HeaderGB = new QGroupBox(tr("&Header message"));
    HeaderGB->setObjectName(QStringLiteral("HeaderGB"));
    auto *headers = new QFormLayout(HeaderGB);
    for (int n = 1; n <= HeaderCount; ++n) {
        QLineEdit *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("HeaderEd%1").arg(n));
        edit->setMaxLength(HeaderLength);
        // Wide enough for HeaderLength + 2 'W' glyphs, so a full header line fits on screen.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(HeaderLength + 2, QLatin1Char('W'))));
        HeaderEd[n - 1] = edit;
        headers->addRow(tr("Line %1:").arg(n), edit);
    }

    OtherGB = new QGroupBox;
    OtherGB->setObjectName(QStringLiteral("OtherGB"));
    auto *other = new QFormLayout(OtherGB);
    DecRateME = NewRateEdit("DecRateME");
    IncRateME = NewRateEdit("IncRateME");
    PrnDenSE = new TArrowSpinEdit(PrintDensityMin, PrintDensityMax);
    PrnDenSE->setObjectName(QStringLiteral("PrnDenSE"));
    // A start value only; LoadSettings replaces it with the file's value.
    PrnDenSE->setValue(1);
    other->addRow(tr("-% rate:"), DecRateME);
    other->addRow(tr("+% rate:"), IncRateME);
    other->addRow(tr("Print density:"), PrnDenSE);
    PaperTypeRG = new QGroupBox(tr("Paper Type"));
    PaperTypeRG->setObjectName(QStringLiteral("PaperTypeRG"));
    auto *paper = new QGridLayout(PaperTypeRG);
    // Button ids 0 and 1 are the PaperType values stored and sent.
    PaperTypeButtons = new QButtonGroup(this);
    const QStringList paperItems = {tr("Narrow paper"), tr("Wide paper")};
    for (int i = 0; i < paperItems.size(); ++i) {
        auto *button = new QRadioButton(paperItems[i]);
        PaperTypeButtons->addButton(button, i);
        paper->addWidget(button, 0, i);  // two columns
    }
    other->addRow(PaperTypeRG);
    // Though hidden, the paper type still flows through Settings into the file and the parameter
    // block.
    PaperTypeRG->setVisible(false);

    BCodeGB = new QGroupBox(tr("&Barcode type"));
    BCodeGB->setObjectName(QStringLiteral("BCodeGB"));
    auto *bcodes = new QFormLayout(BCodeGB);
    for (int n = 1; n <= BCodeCount; ++n) {
        auto *spin = new TArrowSpinEdit(0, BCodeMax);
        spin->setObjectName(QStringLiteral("BCodeSE%1").arg(n));
        BCodeSE[n - 1] = spin;
        // Labels run from 20 upward, one per barcode edit.
        bcodes->addRow(QStringLiteral("%1:").arg(19 + n), spin);
    }

    VatGB = new QGroupBox(tr("&VAT Rate"));
    VatGB->setObjectName(QStringLiteral("VatGB"));
    auto *vats = new QFormLayout(VatGB);
    for (int n = 1; n <= VatCount; ++n) {
        // The qPrintable buffer lives until the end of this statement, which is enough because
        // NewRateEdit copies it into the object name.
        QLineEdit *edit = NewRateEdit(qPrintable(QStringLiteral("VATME%1").arg(n)));
        VATME[n - 1] = edit;
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        auto *percent = new QLabel(QStringLiteral("%"));
        percent->setObjectName(QStringLiteral("VATPctLbl%1").arg(n));
        row->addWidget(percent);
        row->addStretch();
        auto *label = new QLabel(QStringLiteral("%1:").arg(QChar(char16_t('A' + n - 1))));
        label->setBuddy(edit);
        vats->addRow(label, row);
    }
    TaxFreeCB = new QComboBox;
    TaxFreeCB->setObjectName(QStringLiteral("TaxFreeCB"));
    // Item i stands for VAT letter i + 1, so index 0 is VAT A; UpdateVatEdits and
    // BuildParameterBlock both add 1.
    for (int n = 1; n <= VatCount; ++n)
        TaxFreeCB->addItem(tr("VAT %1").arg(QChar(char16_t('A' + n - 1))));
    vats->addRow(tr("Tax-free:"), TaxFreeCB);
    // SetSettings' setCurrentIndex also fires this signal, but only when the index changes, so
    // LoadSettings calls UpdateVatEdits itself as well.
    connect(TaxFreeCB, &QComboBox::currentIndexChanged, this, [this] { TaxFreeCBChange(); });

    grid->addWidget(ClerkGB, 0, 0);
    grid->addWidget(HeaderGB, 0, 1);
    grid->addWidget(OtherGB, 1, 0);
    grid->addWidget(BCodeGB, 1, 1);
    // The VAT box spans both columns of the bottom row.
    grid->addWidget(VatGB, 2, 0, 1, 2);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidget(body);
    ScrollBox1->setWidgetResizable(true);
    // Leaves 24 pixels beyond the body's preferred width, so the scroll area does not have to
    // scroll sideways at its minimum.
    ScrollBox1->setMinimumWidth(body->sizeHint().width() + 24);

    BitBtn1 = new QPushButton(tr("Download"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("Save && Exit"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Accept makes Execute return true; reject leads to the same save, but Execute returns false.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox1);
    layout->addLayout(buttons);
    NameFormLabels(this);

    // FormCreate needs the rate edits created above, since it sets their masks.
    FormCreate();
}

QLineEdit *TParaDlg::NewRateEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    // Sized for six zero glyphs plus 16 pixels.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    // its text is a rate from the settings, in the locale's decimal format
    MarkRuntimeText(edit);
    return edit;
}

void TParaDlg::FormCreate()
{
    const QChar separator = FContext.Codec.DecimalSeparator();
    // Two optional digits, the separator, two optional digits; blanks show
    // as spaces, so an empty rate reads "  .  ".
    const QString mask = QStringLiteral("00\\") + separator + QStringLiteral("00; ");
    for (QLineEdit *edit : {DecRateME, IncRateME})
        edit->setInputMask(mask);
    for (QLineEdit *edit : VATME)
        edit->setInputMask(mask);
}

bool TParaDlg::Execute()
{
    const QString fileName = FContext.SettingsFile().FileName();
    LoadSettings(fileName);
    // The settings are saved after the dialog closes either way, so a "Download" caller finds them
    // already saved.
    const bool download = exec() == QDialog::Accepted;
    SaveSettings(fileName);
    return download;
}

TParaSettings TParaDlg::Settings() const
{
    TParaSettings s;
    for (int i = 0; i < ClerkCount; ++i)
        s.ClerkNames[i] = ClerkNameEd[i]->text();
    for (int i = 0; i < HeaderCount; ++i)
        s.Headers[i] = HeaderEd[i]->text();
    // displayText keeps the mask's blanks as spaces, so an empty rate is stored as "  .  " rather
    // than as the bare separator that text() would return.
    s.DecRate = DecRateME->displayText();
    s.IncRate = IncRateME->displayText();
    s.PrintDensity = PrnDenSE->value();
    // -1 when no paper button is checked.
    s.PaperType = PaperTypeButtons->checkedId();
    for (int i = 0; i < BCodeCount; ++i)
        s.BCodes[i] = BCodeSE[i]->value();
    for (int i = 0; i < VatCount; ++i)
        s.Vat[i] = VATME[i]->displayText();
    s.TaxFree = TaxFreeCB->currentIndex();
    return s;
}

void TParaDlg::SetSettings(const TParaSettings &s)
{
    for (int i = 0; i < ClerkCount; ++i)
        ClerkNameEd[i]->setText(s.ClerkNames[i]);
    for (int i = 0; i < HeaderCount; ++i)
        HeaderEd[i]->setText(s.Headers[i]);
    DecRateME->setText(s.DecRate);
    IncRateME->setText(s.IncRate);
    PrnDenSE->setValue(s.PrintDensity);
    // An item index outside the list leaves no item chosen.
    PaperTypeButtons->setExclusive(false);
    for (QAbstractButton *button : PaperTypeButtons->buttons())
        button->setChecked(PaperTypeButtons->id(button) == s.PaperType);
    PaperTypeButtons->setExclusive(true);
    for (int i = 0; i < BCodeCount; ++i)
        BCodeSE[i]->setValue(s.BCodes[i]);
    for (int i = 0; i < VatCount; ++i)
        VATME[i]->setText(s.Vat[i]);
    // An index outside the list becomes -1; UpdateVatEdits then compares 0 with VAT numbers 1 and
    // up and enables every edit.
    TaxFreeCB->setCurrentIndex(s.TaxFree >= 0 && s.TaxFree < TaxFreeCB->count() ? s.TaxFree : -1);
}

void TParaDlg::LoadSettings(const QString &fileName)
{
    // The separator builds the default rate text for keys the file lacks.
    SetSettings(ReadParaSettings(TIniFile(fileName, FContext.Codec), FContext.Codec.DecimalSeparator()));
    UpdateVatEdits();
}

void TParaDlg::SaveSettings(const QString &fileName)
{
    TIniFile ini(fileName, FContext.Codec);
    WriteParaSettings(ini, Settings());
}

void TParaDlg::UpdateVatEdits()
{
    // Tax-free index 2 disables VATME[2], the VAT C edit.
    for (int n = 1; n <= VatCount; ++n)
        VATME[n - 1]->setEnabled(n != TaxFreeCB->currentIndex() + 1);
}
