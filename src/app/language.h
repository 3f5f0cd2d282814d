#pragma once
// The language file in the manager, applied once at the main window's first
// showing in two passes:
//  - LoadLanguage: the captions and hints of every window (a section per
//    window, named by its object name; "Caption" for the window's own
//    caption, NAME.Caption and NAME.Hint for its components in component
//    order), then the title and item name arrays, then the "String" texts;
//  - LoadGridTexts: the texts of section "cxGrid".
// A control whose text or hint is empty is not looked up. Every text read
// defaults to the text in force, so a missing key keeps the built-in text;
// a key present with an empty value gives the empty text.

#include "base/languagefile.h"
#include "base/programtexts.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TMainForm;

// Section "Language": the locale the file is written for ("pl", "en"); Qt's
// own texts (Yes, No, Cancel, the file dialog) follow it.
#define QV27K_LANGUAGE_INFO(X) X(Locale, "en")
QV27K_DECLARE_TEXTS(TLanguageInfo, LanguageInfo, QV27K_LANGUAGE_INFO)

// The windows whose texts the file replaces: the main window, then the
// dialogs in the order they are created.
QList<QWidget *> LanguageWindows(TMainForm &form);

void LoadLanguage(const TLanguageFile &file, const QList<QWidget *> &windows);
void LoadGridTexts(const TLanguageFile &file);

// Qt's own texts (standard buttons, the file and print dialogs) in the
// language of the file's [Language] Locale, from Qt's translations; false
// when the locale is English or Qt has no translation for it. Call before
// the windows are made. The translator, owned by the application, or
// nullptr when the locale is English or Qt has no translation for it.
class QTranslator;
QTranslator *InstallQtTranslations(const TLanguageFile &file);

// Both passes from the language file in the program folder; without a file
// every text stays as it is.
void ApplyLanguageFile(TMainForm &form);

// Every key the program reads from a language file, with the text in force,
// in the order the passes read them (a window's component read twice under
// one name appears once). Before the file is applied these are the built-in
// English texts: what --dump-language writes.
QList<TLanguageKey> LanguageKeys(TMainForm &form);

// The program-wide texts the file replaces (title and item name arrays, step
// and report texts), kept when made and put back by Restore: for tests and
// benchmarks that apply files one after another.
class TProgramTextsBackup {
public:
    TProgramTextsBackup();
    void Restore() const;

private:
    QList<QStringList> FArrays;
    QList<QString> FTexts;
};

// Controls of the window that show a text but have no name, so that no key
// can reach them ("CLASS 'text'" each); radio group items and Qt's own parts
// are not counted.
QStringList UnnamedTextControls(QWidget *window);
