// Language files: the reader, the two passes at the main window's first
// showing, and the shipped English and Polish files held against the program.

#include "app/aboutbox.h"
#include "app/language.h"
#include "app/mainform.h"
#include "app/shownwindow.h"
#include "base/languagefile.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "base/version.h"
#include "common/testsupport.h"
#include "items/filecommands.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "reports/gridtextkeys.h"
#include "reports/pagehost.h"
#include "reports/reporttexts.h"
#include "reports/tillroll.h"
#include "reports/tillrollpainter.h"
#include "transfer/commdlg.h"
#include "transfer/detectportdlg.h"
#include "transfer/downloaddlg.h"
#include "transfer/downloadkinds.h"
#include "transfer/progressform.h"
#include "transfer/steptexts.h"
#include "transfer/changesdlg.h"
#include "transfer/downloadchanges.h"
#include "transfer/fleetdlg.h"
#include "transfer/fleetrunner.h"
#include "transfer/transfertexts.h"
#include "items/codepagedlg.h"
#include "sheets/sheettexts.h"
#include "app/sheetdlg.h"
#include "app/collectdlg.h"
#include "reports/collectlog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

// Readable failures for lists of keys.
void PrintTo(const TLanguageKey &key, std::ostream *os)
{
    *os << "[" << key.Section.toStdString() << "] " << key.Key.toStdString() << "=" << key.Value.toStdString();
}

namespace {

// Encodes the text as windows-1250 bytes, so a test can write a language file in that code page
// and have the context's codec read it back.
QByteArray Cp1250(const QString &text)
{
    QStringEncoder encoder("windows-1250");
    return encoder.encode(text);
}

// Gives the whole file, or an empty array when it cannot be opened; the tests that read shipped
// files check for empty before relying on the content.
QByteArray ReadWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the program-wide texts of a test apart from the next test; the code
// page and separator are the test's own context's.
class LanguageTest : public ::testing::Test {
protected:
    // The decimal separator is fixed to '.' because the till roll drawing below takes it from this
    // context, so drawn numbers do not depend on the machine.
    void SetUp() override { Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.')); }
    // Applying a language file changes program-wide texts such as ReportTexts, PLUTitles and
    // StepTexts, which outlive the form; restoring them here stops one test's file from leaking
    // into the next.
    void TearDown() override { FTexts.Restore(); }

    // Writes under the name the manager looks up in its program folder;
    // LanguageFileName(Dir.Context) must name this same file for the reader tests to find it.
    void WriteLanguage(const QByteArray &bytes) { Dir.Write(QStringLiteral("qv27k-manager.LNG"), bytes); }

    // The main window applies the language file when it is first shown, so tests that check
    // applied texts go through here rather than only constructing a TMainForm.
    std::unique_ptr<TMainForm> ShowForm() { return ShowMainForm(Dir.Context); }

    TTempProgramDir Dir;

private:
    // A member, so it is built with the fixture, before SetUp and the test body, and holds the
    // texts as they were before any file was applied.
    const TProgramTextsBackup FTexts;
};

// ------------------------------------------------------------------ the reader

TEST_F(LanguageTest, ReaderGivesDefaultsForWhatIsMissingAndEmptyForEmptyValues)
{
    // One file covering each reader rule: a present empty value, a key in other letter case, a
    // quoted value with a trailing blank, a value padded with blanks, an empty quoted value, and a
    // 3000-character value that must be cut.
    WriteLanguage("[String]\r\nsCfm=\r\nSINFO=Informacja\r\nDownload=\"Wysy\xb3" "anie \"\r\n"
                  "Upload=  Odbi\xf3r  \r\nsInfo2=\"\"\r\n[Long]\r\nText=" + QByteArray(3000, 'x') + "\r\n");
    // The file is decoded through the context's codec, so bytes above 127 are read in the
    // context's code page.
    const TLanguageFile file(LanguageFileName(Dir.Context), Dir.Context.Codec);
    struct Case {
        const char *Section, *Key;
        QString Expected;
    } cases[] = {
        {"String", "sCfm", QString()},                  // present, empty: empty
        {"string", "sInfo", QStringLiteral("Informacja")},  // names compared without case
        {"String", "Download", QStringLiteral("Wysy\u0142anie ")},  // quotes keep the blank
        {"String", "Upload", QStringLiteral("Odbi\u00f3r")},  // blanks around dropped
        {"String", "sInfo2", QString()},
        {"String", "sNoSuchKey", QStringLiteral("def")},
        {"NoSuchSection", "sCfm", QStringLiteral("def")},
        {"Long", "Text", QString(2047, QLatin1Char('x'))},  // cut to 2047 characters
    };
    // Every read passes "def" as default, so a missing key or section shows as "def", while a key
    // present with an empty value gives an empty string.
    for (const Case &c : cases)
        EXPECT_EQ(file.Read(QLatin1String(c.Section), QLatin1String(c.Key), QStringLiteral("def")), c.Expected)
            << c.Section << "/" << c.Key;

    // A file that does not exist reports no error: every read falls back to its default.
    const TLanguageFile missing(Dir.File(QStringLiteral("none.LNG")), Dir.Context.Codec);
    EXPECT_EQ(missing.Read(QStringLiteral("String"), QStringLiteral("sCfm"), QStringLiteral("def")), "def");
}

TEST_F(LanguageTest, ArraysAndStringKeysTakeTheFilesValuesWithTheirOwnAsDefault)
{
    // Key 7 lies past the count given to ReadTextArray, and key 2 is present but empty.
    WriteLanguage("[Titles]\r\n1=Jeden\r\n2=\r\n7=beyond the last index\r\n[String]\r\nsInfo=Informacja\r\n");
    const TLanguageFile file(LanguageFileName(Dir.Context), Dir.Context.Codec);
    QStringList titles = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
                          QStringLiteral("three")};
    // Indices 1 to 3 are looked up: 1 takes "Jeden", 2 takes the empty value, 3 is absent and
    // keeps "three"; index 0 is not read and key 7 is ignored.
    ReadTextArray(file, QStringLiteral("Titles"), titles, 3);
    EXPECT_EQ(titles, QStringList({"zero", "Jeden", "", "three"}));
    QString info = QStringLiteral("Information"), cfm = QStringLiteral("Comfirm");
    // ReadStringKey looks in section String; sInfo is present, while sCfm is absent and keeps the
    // value passed in.
    ReadStringKey(file, QStringLiteral("sInfo"), info);
    ReadStringKey(file, QStringLiteral("sCfm"), cfm);
    EXPECT_EQ(info, "Informacja");
    EXPECT_EQ(cfm, "Comfirm");
}

TEST_F(LanguageTest, FileTextRoundTripsAndIsWindowsIniText)
{
    // A non-ASCII letter, a separator, a value with a trailing blank and an empty value: the cases
    // where writing has a rule of its own.
    const QList<TLanguageKey> keys = {{"MainForm", "Caption", "Menedżer"},
                                      {"MainForm", "N3.Caption", "-"},
                                      {"String", "Download", "Download "},
                                      {"String", "sCfm", ""}};
    const QByteArray text = LanguageFileText(keys, Dir.Context.Codec);
    // Lines end in CR LF, a blank line separates sections, a value with a trailing blank is quoted
    // so the blank survives, and an empty value is written bare.
    EXPECT_EQ(text, QByteArray("[MainForm]\r\nCaption=Mened\xbf" "er\r\nN3.Caption=-\r\n\r\n"
                               "[String]\r\nDownload=\"Download \"\r\nsCfm=\r\n"));
    // Parsing the written text gives back the same keys in the same order, so the writer and the
    // parser undo each other for these cases.
    EXPECT_EQ(ParseLanguageFileText(text, Dir.Context.Codec), keys);
    // and the reader reads back what was written
    WriteLanguage(text);
    const TLanguageFile file(LanguageFileName(Dir.Context), Dir.Context.Codec);
    for (const TLanguageKey &key : keys)
        EXPECT_EQ(file.Read(key.Section, key.Key, QStringLiteral("def")), key.Value) << key.Key.toStdString();
}

// ------------------------------------------------------------ the first showing

TEST_F(LanguageTest, WithoutAFileEveryBuiltInTextStays)
{
    // Constructed, not yet shown, with no language file present: its keys are the built-in texts
    // to compare with after the first showing.
    auto form = std::make_unique<TMainForm>(Dir.Context);
    const QList<TLanguageKey> builtIn = LanguageKeys(*form);
    form->resize(1200, 800);
    form->show();
    // Waiting until the window is exposed makes sure the first-showing passes have run before the
    // comparison.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(LanguageKeys(*form), builtIn);
    EXPECT_EQ(form->windowTitle(), "QV27K PLU manager");
    EXPECT_EQ(form->PLUTable->headerData(2, Qt::Horizontal).toString(), "Unit price");
    // the texts of section cxGrid keep theirs too
    EXPECT_EQ(ReportTexts.UploadAllDone, "Upload all report OK");
}

TEST_F(LanguageTest, AnOlderFileKeepsTheTextsItLacksAndEmptiesThoseItGivesEmpty)
{
    // An older file: most keys absent, sCfm given empty, and a cxGrid key; absent keys must keep
    // their built-in text, present ones replace it even when empty.
    WriteLanguage("[String]\r\nsCfm=\r\nsInfo=Informacja\r\n[cxGrid]\r\n30201=Sortuj rosn\xb9" "co\r\n");
    auto form = ShowForm();
    EXPECT_EQ(ReportTexts.sCfm, "");  // the delete confirmation's caption
    EXPECT_EQ(ReportTexts.sInfo, "Informacja");
    EXPECT_EQ(ReportTexts.sDelCfm, "Are you sure you want to delete this record");
    EXPECT_EQ(ReportTexts.UploadAllDone, "Upload all report OK");
    EXPECT_EQ(StepTexts.Download, "Download ");

    // Only this key, given empty; the second form's texts come from it, and the empty value must
    // replace the built-in UploadAllDone.
    WriteLanguage("[cxGrid]\r\n20100=\r\n");
    auto second = std::make_unique<TMainForm>(Dir.Context);
    // Applies the file to a form that is never shown, the same pass the first showing runs.
    ApplyLanguageFile(*second);
    EXPECT_EQ(ReportTexts.UploadAllDone, "");
}

TEST_F(LanguageTest, OneTitleChangesOnlyThatTitleAndItsColumnFollows)
{
    // A copy of the built-in titles, taken before any file changes the program-wide list.
    const QStringList builtIn = PLUTitles;
    WriteLanguage("[PLU Titles]\r\n3=Cena\r\n");
    {
        auto form = ShowForm();
        QStringList expected = builtIn;
        expected[3] = QStringLiteral("Cena");
        EXPECT_EQ(PLUTitles, expected);
        // Column c shows title c + 1, since title 0 heads no column: the changed title 3 heads
        // column 2, and the other seven columns keep theirs.
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(form->PLUTable->headerData(column, Qt::Horizontal).toString(), expected.at(column + 1));
        // The department titles keep their own "Unit price": only the section PLU Titles was in
        // the file.
        EXPECT_EQ(DeptmentTitles.value(5), "Unit price");
    }
    // A title wider than its column's digits widens the column when the
    // columns are fitted at the first showing.
    PLUTitles = builtIn;
    const QString wide = QStringLiteral("Cena jednostkowa brutto za sztuk\u0119");
    // The title has a non-ASCII letter, so the file is written as windows-1250 bytes.
    WriteLanguage(Cp1250(QStringLiteral("[PLU Titles]\r\n3=") + wide + QStringLiteral("\r\n")));
    auto form = ShowForm();
    const QFontMetrics fm(form->PLUGrid->horizontalHeader()->font());
    // Column 2 holds title 3; fitted at the first showing, it must be at least the title's pixel
    // width in the header font plus 4.
    EXPECT_GE(form->PLUGrid->columnWidth(2), fm.horizontalAdvance(wide) + 4);
}

TEST_F(LanguageTest, WindowCaptionFromTheFileUntilNewOpenOrSaveAs)
{
    // The file's window caption replaces the built-in one at the first showing; each command below
    // must then replace it again.
    WriteLanguage("[MainForm]\r\nCaption=X\r\n");
    const QString set = Dir.File(QStringLiteral("shop.PLU"));
    struct Case {
        const char *Command;
        std::function<void(TItemFileCommands &)> Run;
        QString Title;
    } cases[] = {
        {"Save as", [&set](TItemFileCommands &c) { c.GetSaveFileName = [&set] { return set; }; c.SaveasItemClick(); },
         FileTitle(set)},
        {"Open", [&set](TItemFileCommands &c) { c.OpenFile(set); }, FileTitle(set)},
        {"New", [](TItemFileCommands &c) { c.NewItemClick(); }, ManagerTitle},
    };
    // Each command gets a fresh form, so each starts with the file's caption "X".
    for (const Case &c : cases) {
        auto form = ShowForm();
        EXPECT_EQ(form->windowTitle(), "X") << c.Command;
        c.Run(*form->FileCommands);
        EXPECT_EQ(form->windowTitle(), c.Title) << c.Command;
        // After each command the title is built from ManagerTitle, so the file's caption is not
        // carried into it.
        EXPECT_THAT(form->windowTitle(), ContainsText(ManagerTitle)) << c.Command;
    }
}

TEST_F(LanguageTest, ControlsWithoutTextAndProgramSetTextsAreNotLookedUp)
{
    // Keys for controls that have no text, or whose text the program sets itself (a counter, a
    // port name, an edit), plus one for a control with its own text, and a non-separator text for
    // a separator.
    WriteLanguage("[ProgressForm]\r\nStatusLabel.Caption=Stan\r\nCurLabel.Caption=99\r\n"
                  "[DetectPortDlg]\r\nEdit1.Caption=nic\r\n"
                  "[MainForm]\r\nPortLabel.Caption=port\r\nPLUGrid.Hint=siatka\r\nN3.Caption=-\r\n"
                  "N5.Caption=Zbiory\r\n"
                  "[AboutBox]\r\nLabel3D1.Caption=Sklep\r\nVersionLabel.Caption=Wersja 2.81\r\n");
    auto form = ShowForm();
    EXPECT_EQ(form->ProgressForm->StatusLabel->text(), "");
    EXPECT_EQ(form->ProgressForm->CurLabel->text(), "0");
    EXPECT_EQ(form->DetectPortDlg->Edit1->text(), "");
    EXPECT_EQ(form->PLUGrid->toolTip(), "");
    // The port label is written by the program from its port setting; the file's "port" does not
    // take.
    EXPECT_TRUE(form->PortLabel->text().startsWith("COM2")) << form->PortLabel->text().toStdString();
    EXPECT_EQ(form->AboutBox->Label3D1->text(), "");
    // and a control with text is
    EXPECT_EQ(form->AboutBox->VersionLabel->text(), "Wersja 2.81");
    // A separator stays one; given a text of its own it becomes an item.
    EXPECT_TRUE(form->N3->isSeparator());
    // N3 given "-" stays a separator, while N5 given a text of its own becomes an ordinary menu
    // item showing it.
    EXPECT_FALSE(form->N5->isSeparator());
    EXPECT_EQ(form->N5->text(), "Zbiory");
}

TEST_F(LanguageTest, AboutBoxFillsInTheVersionAndNamesTheProgramFolder)
{
    // The folder as the About box shows it: cleaned path with native separators.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(Dir.Path()));
    const QString version = QString::fromLatin1(QV27K_VERSION);
    // With no file the built-in English texts are filled in; with a file, its %1 placeholders are
    // filled with the same version and folder.
    const struct {
        QByteArray File;
        QString Version, Folder;
    } cases[] = {
        {QByteArray(), QStringLiteral("Version ") + version, QStringLiteral("Program folder: ") + folder},
        {"[AboutBox]\r\nVersionLabel.Caption=Wersja %1\r\n[Main Texts]\r\nProgramFolder=Folder programu: %1\r\n",
         QStringLiteral("Wersja ") + version, QStringLiteral("Folder programu: ") + folder},
    };
    for (const auto &c : cases) {
        // Each pass starts without a file, so the case without one finds none whatever ran before
        // it.
        QFile::remove(Dir.File(QStringLiteral("qv27k-manager.LNG")));
        if (!c.File.isEmpty())
            WriteLanguage(c.File);
        auto form = ShowForm();
        // The version and folder are filled in when the box is shown.
        form->AboutBox->show();
        EXPECT_EQ(form->AboutBox->VersionLabel->text(), c.Version);
        EXPECT_EQ(form->AboutBox->FolderLabel->text(), c.Folder);
        form->AboutBox->hide();
        // Shown a second time the texts must be the same, so filling in does not act again on
        // already filled text.
        form->AboutBox->show();  // shown again: the same texts
        EXPECT_EQ(form->AboutBox->VersionLabel->text(), c.Version);
        form->AboutBox->hide();
    }
}

TEST_F(LanguageTest, AWindows1250FileShowsPolishLetters)
{
    // Set before the form is shown, so the file is decoded as windows-1250.
    Dir.Context.Codec.SetCodePage(QStringLiteral("windows-1250"));
    const QString file = QStringLiteral(
        "[MainForm]\r\nFileMenu.Caption=&Plik\r\nNewItem.Caption=&Nowy zbi\u00f3r\r\n"
        "TestBtn.Hint=Sprawd\u017a po\u0142\u0105czenie\r\n"
        "[CommDlg]\r\nCaption=Ustawienia \u0142\u0105cza\r\n"
        "[PLU Titles]\r\n1=Nazwa towaru\r\n6=Ilo\u015b\u0107 w magazynie\r\n"
        "[DownloadItem Tips]\r\n1=dzia\u0142y\r\n"
        "[String]\r\nsXRpt=RAPORT DOBOWY \u017b\r\nsFisReceipt=PARAGONY FISKALNE \u0104\u0106\u0118\u0141\u0143\u00d3\u015a\u0179\u017b\r\n");
    WriteLanguage(Cp1250(file));
    auto form = ShowForm();
    EXPECT_EQ(form->FileMenu->title(), "&Plik");
    EXPECT_EQ(form->NewItem->text(), QStringLiteral("&Nowy zbi\u00f3r"));
    EXPECT_EQ(form->TestBtn->toolTip(), QStringLiteral("Sprawd\u017a po\u0142\u0105czenie"));
    EXPECT_EQ(form->CommDlg->windowTitle(), QStringLiteral("Ustawienia \u0142\u0105cza"));
    EXPECT_EQ(form->PLUTable->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Ilo\u015b\u0107 w magazynie"));
    // Download item names come from section DownloadItem Tips; entry 1 takes the file's text.
    EXPECT_EQ(DownloadItemNames.value(1), QStringLiteral("dzia\u0142y"));

    // the daily report drawing takes its words from the texts in force
    TXZRptRec report;
    report.FiscalReceipts = 7;
    TRecordingCanvas canvas;
    // The daily report's lines are built with the texts now in force and drawn onto a canvas that
    // records each drawn text.
    DrawTillRoll(canvas, TillRollLines(trDaily, report, tvScreen, Dir.Context.Codec.DecimalSeparator()));
    const QStringList drawn = canvas.Texts();
    for (const QString &words : {QStringLiteral("RAPORT DOBOWY \u017b"),
                                 QStringLiteral("PARAGONY FISKALNE \u0104\u0106\u0118\u0141\u0143\u00d3\u015a\u0179\u017b")})
        EXPECT_EQ(drawn.filter(QRegularExpression(QStringLiteral("^[LRC] ") + QRegularExpression::escape(words) + '$')).size(), 1)
            << drawn.join('|').toStdString();
}

TEST_F(LanguageTest, TheFileIsReadInTheConfiguredCodePage)
{
    // The platform settings set the code page to windows-1251; ApplyPlatformSettings puts it into
    // the context, and the language file is then decoded with it.
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Platform]\r\nCodePage=windows-1251\r\n");
    Dir.Context.ApplyPlatformSettings();
    QStringEncoder encoder("windows-1251");
    WriteLanguage(encoder.encode(QStringLiteral("[MainForm]\r\nCaption=\u041c\u0435\u043d\u0435\u0434\u0436\u0435\u0440\r\n")));
    auto form = ShowForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("\u041c\u0435\u043d\u0435\u0434\u0436\u0435\u0440"));
}

// ------------------------------------------------------- the shipped language files

QString LangDir() { return QStringLiteral(QV27K_SOURCE_DIR "/lang/"); }

// Section and key joined and lower-cased, since the reader compares names without case:
// "String/sCfm" and "string/SCFM" give the same id.
QString Id(const TLanguageKey &key) { return (key.Section + QLatin1Char('/') + key.Key).toLower(); }

// Every key of the file names a window's component, an array entry or a
// text of the program, once; every key the program reads is in the file.
void ExpectSameKeys(const QList<TLanguageKey> &file, const QList<TLanguageKey> &program, const QString &name)
{
    // Three checks: each file key is one the program reads, no file key appears twice, and each
    // program key is in the file.
    QSet<QString> programIds, fileIds;
    for (const TLanguageKey &key : program)
        programIds.insert(Id(key));
    for (const TLanguageKey &key : file) {
        EXPECT_THAT(programIds, ContainsText(Id(key))) << name.toStdString() << ": no such text: " << Id(key).toStdString();
        EXPECT_THAT(fileIds, Not(ContainsText(Id(key)))) << name.toStdString() << ": twice: " << Id(key).toStdString();
        fileIds.insert(Id(key));
    }
    for (const TLanguageKey &key : program)
        EXPECT_THAT(fileIds, ContainsText(Id(key))) << name.toStdString() << ": lacks " << Id(key).toStdString();
}

// Words that Polish writes as English does.
bool SameInPolish(const QString &text)
{
    static const QSet<QString> words = {"OK",  "Port", "COM", "flt", "PLU", "CSV", "XLSX", "PDF", "PNG",
                                        "SVG", "TAB",  "VAT", "ID",  "ECR", "UTF", "windows", "en", "pl",
                                        "bit", "Import", "min"};
    // the program's name, and single letters (VAT groups A to I)
    if (text == QLatin1String("QV27K PLU manager"))
        return true;
    // Any run of Latin letters longer than one that is not in the list makes the text English:
    // "COM2 flt" passes, "Unit price" fails on "Unit"; texts with no letters, or only single ones,
    // pass.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        if (const QString w = it.next().captured(); w.size() > 1 && !words.contains(w))
            return false;
    return true;
}

// No text of the Polish file is left in English: a key whose value is the
// built-in text has been forgotten (names and numbers aside).
TEST_F(LanguageTest, ThePolishFileLeavesNoTextInEnglish)
{
    // The Polish file is decoded in windows-1250, its own code page.
    Dir.Context.Codec.SetCodePage(QStringLiteral("windows-1250"));
    TMainForm form(Dir.Context);
    QHash<QString, QString> polish;
    for (const TLanguageKey &key : ParseLanguageFileText(ReadWhole(LangDir() + "qv27k-manager.pl.LNG"), Dir.Context.Codec))
        polish.insert(Id(key), key.Value);
    // A built-in text not written alike in Polish must differ from its Polish value; a key missing
    // from the file yields an empty value here, and ExpectSameKeys reports it instead.
    for (const TLanguageKey &key : LanguageKeys(form)) {
        if (SameInPolish(key.Value))
            continue;
        EXPECT_NE(polish.value(Id(key)), key.Value) << "untranslated: " << Id(key).toStdString() << "="
                                                    << key.Value.toStdString();
    }
}

// Every text a window shows: its title, labels, buttons, group titles,
// column heads, list and combo box entries, menu entries and the status bar.
QStringList VisibleTexts(QWidget *window)
{
    // Starts with the window title and adds each child's texts; a widget counts once, under the
    // first type that matches in this order.
    QStringList texts = {window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text() << button->toolTip();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                texts << view->model()->headerData(c, Qt::Horizontal).toString();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            texts << edit->toPlainText().split(QLatin1Char('\n'));
        else if (auto *bar = qobject_cast<QStatusBar *>(w))
            texts << bar->currentMessage();
        else if (auto *menu = qobject_cast<QMenu *>(w)) {
            texts << menu->title();
            for (QAction *action : menu->actions())
                texts << action->text() << action->statusTip();
        }
    }
    // Buttons without a tooltip and empty labels add empty strings; they are dropped so no pattern
    // is matched against them.
    texts.removeAll(QString());
    return texts;
}

// A built-in English text as a pattern that its filled-in forms match:
// "%1 rows of the %2 table imported" matches "3 rows of the PLU table
// imported". Texts Polish writes alike give no pattern.
QList<QRegularExpression> EnglishPatterns(const QList<TLanguageKey> &keys)
{
    QList<QRegularExpression> patterns;
    // The placeholders the program fills in: %1 to %9, %s and %d.
    static const QRegularExpression placeholder(QStringLiteral("%\\d|%s|%d"));
    for (const TLanguageKey &key : keys) {
        // The mnemonic marker & is removed and blanks trimmed, the same as for shown texts, so
        // both sides compare alike.
        const QString text = QString(key.Value).remove(QLatin1Char('&')).trimmed();
        // With placeholders removed the text is judged as Polish would write it; "%1 PLU" leaves "
        // PLU" and gives no pattern.
        if (SameInPolish(QString(text).remove(placeholder)))
            continue;
        QString pattern = QRegularExpression::escape(text);
        // escape() may write a placeholder's % as \%: that form first
        pattern.replace(QRegularExpression(QStringLiteral("\\\\%(\\d|s|d)")), QStringLiteral(".*"));
        pattern.replace(QRegularExpression(QStringLiteral("%(\\d|s|d)")), QStringLiteral(".*"));
        // Anchored at both ends so only a whole shown text matches; dots also cross line breaks,
        // for values filled in with several lines.
        patterns << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    }
    return patterns;
}

// With the Polish file the main window, the download, preview, verify,
// fleet, spreadsheet and code page dialogs and the status bar show no text
// that is still its English built-in text.
TEST_F(LanguageTest, ThePolishManagerShowsNoEnglishText)
{
    Dir.Context.Codec.SetCodePage(QStringLiteral("windows-1250"));
    QList<TLanguageKey> english;
    {
        // Built in its own scope before the Polish file is written, so these keys are the English
        // built-in texts.
        TMainForm builtIn(Dir.Context);
        english = LanguageKeys(builtIn);
    }
    const QList<QRegularExpression> patterns = EnglishPatterns(english);
    WriteLanguage(ReadWhole(LangDir() + "qv27k-manager.pl.LNG"));
    // Qt's own buttons (Cancel) in Polish, as the manager starts
    const std::unique_ptr<QTranslator> qtTexts(InstallQtTranslations(TLanguageFile(Dir.File(QStringLiteral("qv27k-manager.LNG")), Dir.Context.Codec)));
    ASSERT_TRUE(qtTexts) << "Qt's Polish translations (qt6-translations-l10n) are not installed";
    // last night's collection, one register failed: its line in the status bar
    const QDateTime night = QDateTime::currentDateTime().addDays(-1);
    // One register ok and one failed, with a finding, so the status bar line, the register table
    // and the findings list all have text.
    TCollectRun run;
    run.Start = night;
    run.End = night.addSecs(90);
    run.Registers = {{QStringLiteral("Kasa1"), night, night.addSecs(30), {QStringLiteral("daily")}, {QStringLiteral("daily")},
                      QStringLiteral("ok"), 1, QString(), 100, {}},
                     {QStringLiteral("Kasa2"), night, night.addSecs(90), {QStringLiteral("daily"), QStringLiteral("plu")}, {},
                      QStringLiteral("failed"), 3, QStringLiteral("brak odpowiedzi"), 0, {}}};
    run.Findings = {QStringLiteral("Kasa1: brak raportu 12")};
    // Recorded before the form is shown, so its line is in the status bar from the start.
    AppendCollectLog(CollectLogPath(Dir.Path()), run);
    auto form = ShowForm();

    // a result in the status bar: an item set opened
    SaveTables(*form->PLUTable, *form->DeptmentTable, Dir.File(QStringLiteral("SKLEP.PLU")));
    ASSERT_TRUE(form->FileCommands->OpenFile(Dir.File(QStringLiteral("SKLEP.PLU"))));

    TChangesDlg preview(form->Context(), form.get());
    TChangeList changes;
    // One changed PLU field, old and new value, with one changed and two unchanged items, so the
    // preview and verify dialogs have rows and counts.
    changes.Changes = {{ikPLU, 12, PLUTitles.value(3), QStringLiteral("2.50"), QStringLiteral("2.60")}};
    changes.ChangedItems = 1;
    changes.UnchangedItems = 2;
    preview.SetChanges(TransferTexts.PreviewTitle.arg(QStringLiteral("PLU 1-3")), changes, changes.PreviewCount());
    TChangesDlg verify(form->Context(), form.get());
    verify.SetChanges(TransferTexts.VerifyTitle, changes, changes.VerifyCount());
    // One register, so the fleet dialog lists a row for it.
    TFleetRunner runner({{QStringLiteral("Kasa1"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyS1"), Dir.File(QStringLiteral("k1"))}},
                        QStringLiteral("qv27k"), {}, {QStringLiteral("test")});
    TFleetDlg fleet(runner, form->Context(), form.get());
    TSheetTableDlg table(form.get(), SheetTexts.ExportTitle);
    // One item with a character, so the code page dialog has a row.
    TCodePageDlg codePage({{QStringLiteral("PLU"), 1, PLUTitles.value(1), QStringLiteral("\u65e5"), {U'\u65e5'}}}, form->Context(), form.get());

    TCollectDlg collect(form->Context(), form.get());
    collect.SetRun(run, QDateTime::currentDateTime());

    // The form's own download dialog and the dialogs built above; each visible text of each is
    // matched against every English pattern.
    const QList<QWidget *> windows = {form.get(), form->DownloadDlg, &preview, &verify, &fleet, &table, &codePage, &collect};
    for (QWidget *window : windows)
        for (const QString &text : VisibleTexts(window)) {
            // Normalised the same way as the patterns' texts.
            const QString shown = QString(text).remove(QLatin1Char('&')).trimmed();
            for (const QRegularExpression &pattern : patterns)
                EXPECT_FALSE(pattern.match(shown).hasMatch())
                    << window->objectName().toStdString() << " shows English: " << shown.toStdString()
                    << " (" << pattern.pattern().toStdString() << ")";
        }
}

TEST_F(LanguageTest, EveryControlWithATextCanBeReached)
{
    // UnnamedTextControls must give an empty list for each window LanguageWindows returns.
    TMainForm form(Dir.Context);
    for (QWidget *window : LanguageWindows(form))
        EXPECT_EQ(UnnamedTextControls(window), QStringList()) << window->objectName().toStdString();
}

TEST_F(LanguageTest, TheEnglishFileRepeatsEveryBuiltInText)
{
    TMainForm form(Dir.Context);
    const QList<TLanguageKey> program = LanguageKeys(form);
    // The shipped English file, parsed in the context's default code page.
    const QList<TLanguageKey> file = ParseLanguageFileText(ReadWhole(LangDir() + "qv27k-manager.LNG"), Dir.Context.Codec);
    ASSERT_FALSE(file.isEmpty());
    ExpectSameKeys(file, program, QStringLiteral("English"));
    // the same texts in the same order (tools/make-language.sh writes it)
    EXPECT_EQ(file, program);
}

TEST_F(LanguageTest, TheEnglishFileGivesTheBuiltInAppearance)
{
    // An unshown form with no language file yields the built-in texts; it is destroyed before the
    // file is written.
    auto builtIn = std::make_unique<TMainForm>(Dir.Context);
    const QList<TLanguageKey> expected = LanguageKeys(*builtIn);
    builtIn.reset();
    WriteLanguage(ReadWhole(LangDir() + "qv27k-manager.LNG"));
    auto form = ShowForm();
    EXPECT_EQ(LanguageKeys(*form), expected);
    // The program puts a word after this text; its trailing blank survives the file because the
    // file quotes it.
    EXPECT_EQ(StepTexts.Download, "Download ");
}

TEST_F(LanguageTest, ThePolishFileCoversEveryKeyInWindows1250)
{
    const QByteArray bytes = ReadWhole(LangDir() + "qv27k-manager.pl.LNG");
    ASSERT_FALSE(bytes.isEmpty());
    // windows-1250, not UTF-8: the source's letters come back from it
    QStringDecoder cp1250("windows-1250");
    // Decoded as windows-1250, the shipped file must equal its UTF-8 source text exactly.
    const QString text = cp1250.decode(bytes);
    const QString source = QString::fromUtf8(ReadWhole(LangDir() + "qv27k-manager.pl.utf8"));
    EXPECT_EQ(text, source) << "lang/qv27k-manager.pl.LNG is not the windows-1250 form of its source";
    // Read as UTF-8 the bytes must yield at least one replacement character, which shows the file
    // is not UTF-8.
    EXPECT_THAT(QString::fromUtf8(bytes), ContainsText(QChar::ReplacementCharacter)) << "the Polish file must not be UTF-8";
    for (const QChar letter : QStringLiteral("\u0105\u0119\u0142\u0144\u00f3\u015b\u017a\u017c"))
        EXPECT_THAT(text, ContainsText(letter)) << QString(letter).toStdString();

    // The same code page the Polish file is written in, before the file is parsed.
    Dir.Context.Codec.SetCodePage(QStringLiteral("windows-1250"));
    TMainForm form(Dir.Context);
    const QList<TLanguageKey> program = LanguageKeys(form);
    const QList<TLanguageKey> polish = ParseLanguageFileText(bytes, Dir.Context.Codec);
    ExpectSameKeys(polish, program, QStringLiteral("Polish"));
    // a text the program puts a word after ("Download " + "PLU") keeps its
    // blank; a separator stays one
    for (const TLanguageKey &key : program) {
        // Keys are matched by their lower-cased id, as the reader matches them.
        const auto translated = std::find_if(polish.begin(), polish.end(),
                                             [&key](const TLanguageKey &k) { return Id(k) == Id(key); });
        // A key missing from the Polish file was already reported by ExpectSameKeys.
        if (translated == polish.end())
            continue;
        // A built-in text ending in a blank has a word put after it by the program, so its
        // translation must end in a blank too.
        if (key.Value.endsWith(QLatin1Char(' '))) {
            EXPECT_TRUE(translated->Value.endsWith(QLatin1Char(' '))) << Id(key).toStdString();
        }
        // "-" marks a separator, which must stay one in Polish.
        if (key.Value == QLatin1String("-")) {
            EXPECT_EQ(translated->Value, "-") << Id(key).toStdString();
        }
    }
}

} // namespace
