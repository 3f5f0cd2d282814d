/*
 * Moves the texts of a language file into the program's windows and program-wide text tables, and
 * lists every key it reads. WindowSlots walks a window's components and pairs each named control's
 * caption and hint with a setter under its key. The same walk also drives LanguageKeys and
 * UnnamedTextControls. TextArrays, StringKeys, TextSections and GridTextKeys give the program-wide
 * texts in a fixed order, which LoadLanguage, LanguageKeys and TProgramTextsBackup all follow.
 * Restore depends on that order being unchanged since the backup was made. InstallQtTranslations
 * runs before the windows exist, and ApplyLanguageFile runs afterwards and ends with a
 * LanguageChange to every widget.
 */
#include "app/language.h"

#include "app/aboutbox.h"
#include "app/apptexts.h"
#include "app/mainform.h"
#include "base/runcontext.h"
#include "charts/charttexts.h"
#include "images/paradlg.h"
#include "items/filecommands.h"
#include "items/itemtables.h"
#include "items/itemtexts.h"
#include "items/recyform.h"
#include "reports/gridtextkeys.h"
#include "reports/reportpagetexts.h"
#include "reports/reporttexts.h"
#include "transfer/commdlg.h"
#include "transfer/datadlg.h"
#include "transfer/detectportdlg.h"
#include "transfer/downloaddlg.h"
#include "transfer/downloadkinds.h"
#include "sheets/sheettexts.h"
#include "transfer/progressform.h"
#include "transfer/steptexts.h"
#include "transfer/transfertexts.h"
#include "transfer/uploaddlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSet>
#include <QToolBar>

#include <functional>

namespace {

// One text of a window that a key replaces.
struct TTextSlot {
    QString Key;    // "Caption", NAME.Caption or NAME.Hint
    QString Value;  // the text in force
    // The setter captures a raw pointer to the control, so a slot is only usable while its window
    // lives. Every caller uses the slots at once.
    std::function<void(const QString &)> Set;
};

// A menu separator's caption in the file.
const QString SeparatorCaption = QStringLiteral("-");

// Radio buttons that belong to a QButtonGroup are left out of the count of unnamed controls.
bool IsRadioGroupItem(const QObject *object)
{
    const auto *button = qobject_cast<const QRadioButton *>(object);
    return button && button->group();
}

// The caption of a component and how to set it; no setter when the kind of
// component has no caption.
std::function<void(const QString &)> CaptionOf(QObject *object, QString &caption)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        caption = action->isSeparator() ? SeparatorCaption : action->text();
        return [action](const QString &text) {
            // A separator given a text of its own becomes an item showing it.
            if (action->isSeparator() && text == SeparatorCaption)
                return;
            action->setSeparator(false);
            action->setText(text);
        };
    }
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        caption = menu->title();
        return [menu](const QString &text) { menu->setTitle(text); };
    }
    if (qobject_cast<QToolBar *>(object) || qobject_cast<QMenuBar *>(object)) {
        auto *bar = static_cast<QWidget *>(object);
        caption = bar->windowTitle();
        return [bar](const QString &text) { bar->setWindowTitle(text); };
    }
    if (auto *label = qobject_cast<QLabel *>(object)) {
        caption = label->text();
        return [label](const QString &text) { label->setText(text); };
    }
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        caption = button->text();
        return [button](const QString &text) { button->setText(text); };
    }
    if (auto *box = qobject_cast<QGroupBox *>(object)) {
        caption = box->title();
        return [box](const QString &text) { box->setTitle(text); };
    }
    if (auto *edit = qobject_cast<QLineEdit *>(object)) {
        caption = edit->text();
        return [edit](const QString &text) { edit->setText(text); };
    }
    // Only an editable combo box has a caption; any other combo box falls through to the
    // no-caption case.
    if (auto *combo = qobject_cast<QComboBox *>(object); combo && combo->isEditable()) {
        caption = combo->currentText();
        return [combo](const QString &text) { combo->setEditText(text); };
    }
    // The caption is cleared so the caller never keeps stale text. The empty setter tells it the
    // component has no caption.
    caption.clear();
    return {};
}

// The hint of a component (a widget's tool tip, a menu item's status tip)
// and how to set it.
std::function<void(const QString &)> HintOf(QObject *object, QString &hint)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        hint = action->statusTip();
        return [action](const QString &text) { action->setStatusTip(text); };
    }
    // QAction is not a QWidget, so every widget that reaches this check, menus included, gives its
    // tool tip.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        hint = widget->toolTip();
        return [widget](const QString &text) { widget->setToolTip(text); };
    }
    hint.clear();
    return {};
}

// The components of a window, depth first in creation order; the windows it
// owns (dialogs) are not its components, its menus are.
void ForEachComponent(QObject *parent, const std::function<void(QObject *)> &visit)
{
    for (QObject *child : parent->children()) {
        // A skipped window's children are not visited either, because the recursion is skipped
        // together with the visit.
        if (auto *widget = qobject_cast<QWidget *>(child);
            widget && widget->isWindow() && !qobject_cast<QMenu *>(widget))
            continue;
        visit(child);
        ForEachComponent(child, visit);
    }
}

// Objects Qt names itself with the qt_ prefix are skipped even though they have a name.
bool IsQtPart(const QObject *object) { return object->objectName().startsWith(QLatin1String("qt_")); }

QList<TTextSlot> WindowSlots(QWidget *window)
{
    QList<TTextSlot> texts;
    if (!window->windowTitle().isEmpty())
        texts.append({QStringLiteral("Caption"), window->windowTitle(),
                      [window](const QString &text) { window->setWindowTitle(text); }});
    ForEachComponent(window, [&texts](QObject *object) {
        const QString name = object->objectName();
        if (name.isEmpty() || IsQtPart(object) || IsRuntimeText(object))
            return;
        QString caption, hint;
        // A control with both texts gives two slots, caption before hint; a button OkBtn becomes
        // OkBtn.Caption then OkBtn.Hint. An empty text gives no slot, so the file cannot set it.
        if (auto set = CaptionOf(object, caption); set && !caption.isEmpty())
            texts.append({name + QLatin1String(".Caption"), caption, std::move(set)});
        if (auto set = HintOf(object, hint); set && !hint.isEmpty())
            texts.append({name + QLatin1String(".Hint"), hint, std::move(set)});
    });
    return texts;
}

struct TTextArray {
    const char *Section;
    QStringList *Array;
    // This is the highest index read, inclusive: 8 means keys 0 to 8, nine entries.
    int LastIndex;
};

QList<TTextArray> TextArrays()
{
    return {{"PLU Titles", &PLUTitles, 8},
            {"Deptment Titles", &DeptmentTitles, 7},
            {"Recy Titles", &RecyTitles, 6},
            {"DownloadItem Tips", &DownloadItemNames, 2},
            {"UploadItem Tips", &UploadItemNames, 2}};
}

// The keys of section "String" in the order they are read, with their texts.
QList<QPair<QString, QString *>> StringKeys()
{
    QList<QPair<QString, QString *>> keys;
    // Step keys come before report keys. The pointers-to-members resolve to fields of the global
    // StepTexts and ReportTexts, so the pointers stay valid for the program's life.
    for (const TStepTextKey &key : StepTextKeys())
        keys.append({QLatin1String(key.Key), &(StepTexts.*key.Text)});
    for (const TReportTextKey &key : ReportTextKeys())
        keys.append({QLatin1String(key.Key), &(ReportTexts.*key.Text)});
    return keys;
}

const QString GridSection = QStringLiteral("cxGrid");

// The sections of the texts shown at run time, after "String" and before
// "cxGrid" in the file; "Language" first.
QList<TProgramTextSection> TextSections()
{
    return {TLanguageInfoSection(), TAppTextsSection(),    TItemTextsSection(),
            TTransferTextsSection(), TReportPageTextsSection(), TSheetTextsSection(),
            TChartTextsSection()};
}

} // namespace

QV27K_DEFINE_TEXTS(TLanguageInfo, LanguageInfo, "Language", QV27K_LANGUAGE_INFO)

QList<QWidget *> LanguageWindows(TMainForm &form)
{
    return {&form,
            form.CommDlg,
            form.ProgressForm,
            form.AboutBox,
            form.UploadDlg,
            form.DownloadDlg,
            form.DetectPortDlg,
            form.DataDlg,
            form.ParaDlg,
            form.FileCommands->RecyForm};
}

void LoadLanguage(const TLanguageFile &file, const QList<QWidget *> &windows)
{
    for (QWidget *window : windows) {
        const QString section = window->objectName();
        for (const TTextSlot &slot : WindowSlots(window)) {
            // The text in force is the default, so a missing key changes nothing. A control's
            // setter is called only when the file gives a different text.
            const QString text = file.Read(section, slot.Key, slot.Value);
            if (text != slot.Value)
                slot.Set(text);
        }
    }
    for (const TTextArray &array : TextArrays())
        ReadTextArray(file, QLatin1String(array.Section), *array.Array, array.LastIndex);
    for (const auto &[key, text] : StringKeys())
        ReadStringKey(file, key, *text);
    for (const TProgramTextSection &section : TextSections())
        for (const TProgramTextKey &key : section.Keys)
            *key.Text = file.Read(QLatin1String(section.Section), QLatin1String(key.Key), *key.Text);
}

void LoadGridTexts(const TLanguageFile &file)
{
    // Grid keys are numeric, written as their number in the cxGrid section. An entry with no Text
    // pointer is skipped.
    for (const TGridTextKey &key : GridTextKeys())
        if (key.Text)
            *key.Text = file.Read(GridSection, QString::number(key.Key), *key.Text);
}

QTranslator *InstallQtTranslations(const TLanguageFile &file)
{
    // The fallback is LanguageInfo.Locale, so a file without a Locale key behaves as English and
    // installs nothing.
    const QString locale = file.Read(QStringLiteral("Language"), QStringLiteral("Locale"), LanguageInfo.Locale);
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return nullptr;
    // The translator lives as long as the application: the texts it gives
    // are looked up whenever Qt builds a dialog or a button.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // For locale pl this looks for qtbase_pl in Qt's translations folder. On failure the
    // translator is deleted so it does not stay as a child of the application.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

void ApplyLanguageFile(TMainForm &form)
{
    const TLanguageFile file(LanguageFileName(form.Context()), form.Context().Codec);
    LoadLanguage(file, LanguageWindows(form));
    LoadGridTexts(file);
    // Widgets that set a text of their own before the file was read take it
    // again, the Qt way.
    QEvent change(QEvent::LanguageChange);
    // The event goes to every widget of the application, not only the listed windows.
    for (QWidget *widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &change);
}

QList<TLanguageKey> LanguageKeys(TMainForm &form)
{
    QList<TLanguageKey> keys;
    for (QWidget *window : LanguageWindows(form)) {
        const QString section = window->objectName();
        // seen is kept per window and compares keys in lower case. If OK.Caption and Ok.Caption
        // both occur, only the first is listed.
        QSet<QString> seen;
        for (const TTextSlot &slot : WindowSlots(window))
            if (!seen.contains(slot.Key.toLower())) {
                seen.insert(slot.Key.toLower());
                keys.append({section, slot.Key, slot.Value});
            }
    }
    for (const TTextArray &array : TextArrays())
        for (int i = 0; i <= array.LastIndex; ++i)
            keys.append({QLatin1String(array.Section), QString::number(i), array.Array->value(i)});
    for (const auto &[key, text] : StringKeys())
        keys.append({QStringLiteral("String"), key, *text});
    for (const TProgramTextSection &section : TextSections())
        for (const TProgramTextKey &key : section.Keys)
            keys.append({QLatin1String(section.Section), QLatin1String(key.Key), *key.Text});
    for (const TGridTextKey &key : GridTextKeys())
        keys.append({GridSection, QString::number(key.Key), key.BuiltIn});
    return keys;
}

TProgramTextsBackup::TProgramTextsBackup()
{
    // Arrays go into FArrays. Every other text goes into the single list FTexts: String keys, then
    // section keys, then grid texts that have a pointer.
    for (const TTextArray &array : TextArrays())
        FArrays.append(*array.Array);
    for (const auto &[key, text] : StringKeys())
        FTexts.append(*text);
    for (const TProgramTextSection &section : TextSections())
        for (const TProgramTextKey &key : section.Keys)
            FTexts.append(*key.Text);
    for (const TGridTextKey &key : GridTextKeys())
        if (key.Text)
            FTexts.append(*key.Text);
}

void TProgramTextsBackup::Restore() const
{
    qsizetype i = 0;
    for (const TTextArray &array : TextArrays())
        *array.Array = FArrays.at(i++);
    // The index restarts because FTexts is a separate list from FArrays. Each list must have as
    // many entries as when it was backed up.
    i = 0;
    for (const auto &[key, text] : StringKeys())
        *text = FTexts.at(i++);
    for (const TProgramTextSection &section : TextSections())
        for (const TProgramTextKey &key : section.Keys)
            *key.Text = FTexts.at(i++);
    for (const TGridTextKey &key : GridTextKeys())
        if (key.Text)
            *key.Text = FTexts.at(i++);
}

QStringList UnnamedTextControls(QWidget *window)
{
    QStringList found;
    ForEachComponent(window, [&found](QObject *object) {
        // Named controls are skipped because a key reaches them; run-time texts and radio group
        // items are skipped as well.
        if (!object->objectName().isEmpty() || IsRuntimeText(object) || IsRadioGroupItem(object))
            return;
        QString caption, hint;
        // Only the texts are used here; the returned setters are thrown away.
        CaptionOf(object, caption);
        HintOf(object, hint);
        // a menu's or toolbar's own action carries its title; a toolbar's
        // separator has no text of its own
        if (auto *action = qobject_cast<QAction *>(object)) {
            const auto *bar = qobject_cast<QToolBar *>(action->parent());
            // A menu's own action, a separator and a toolbar's show/hide toggle are not reported.
            if (action->menu() || action->isSeparator() || (bar && bar->toggleViewAction() == action))
                return;
        }
        // An unnamed label showing Port becomes "QLabel 'Port'". The caption is shown in
        // preference to the hint.
        if (!caption.isEmpty() || !hint.isEmpty())
            found << QStringLiteral("%1 '%2'").arg(QLatin1String(object->metaObject()->className()),
                                                   caption.isEmpty() ? hint : caption);
    });
    return found;
}
