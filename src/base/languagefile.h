#pragma once
// The language file in the program folder, named after the executable
// (qv27k-manager -> qv27k-manager.LNG): INI text in the
// code page of [Platform] CodePage that replaces the program's English texts
// when the main window is first shown. The program only reads it, once; the
// --dump-language option writes the built-in texts in its format.

#include "base/inifile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QObject>
#include <QVariant>

class TRunContext;

// The context's language base name + ".LNG" in its program folder, else in
// its shared language folder when it is there (an installed copy's files),
// else the program folder's (missing: the built-in texts). The base
// name is "qv27k-manager" unless the manager names it after its executable at
// start, so a renamed copy reads its own file; the command line and the tests
// read the manager's file.
QString LanguageFileName(const TRunContext &context);
void NameLanguageFileAfter(TRunContext &context, const QString &executablePath);

// The file as it is when the object is made, read through the settings
// reader: section and key names compared without regard to case; a missing
// file, section or key gives the default; a key present with an empty value
// gives the empty text. Values are cut to 2047 characters.
class TLanguageFile {
public:
    TLanguageFile(const QString &fileName, const TTextCodec &codec);
    ~TLanguageFile();
    TLanguageFile(const TLanguageFile &) = delete;
    TLanguageFile &operator=(const TLanguageFile &) = delete;

    QString Read(const QString &section, const QString &key, const QString &def) const;

private:
    TIniFile FIni;
};

// Entries 0..lastIndex of array become the values of keys "0", "1", ... of the
// section, each with its current entry as default.
void ReadTextArray(const TLanguageFile &file, const QString &section, QStringList &array, int lastIndex);
// text becomes the value of key in section "String", with text as default.
void ReadStringKey(const TLanguageFile &file, const QString &key, QString &text);

// A control whose text the program sets as it runs (a status, a setting, a
// file name) is marked so: the language file leaves it alone.
inline void MarkRuntimeText(QObject *control) { control->setProperty("runtimeText", true); }
inline bool IsRuntimeText(const QObject *control) { return control->property("runtimeText").toBool(); }

// One key of a language file with its value, as the dump writes it.
struct TLanguageKey {
    QString Section;
    QString Key;
    QString Value;
    bool operator==(const TLanguageKey &) const = default;
};

// The keys as language file text: a "[Section]" line before each run of keys
// of one section, "Key=Value" lines, CR LF line ends, in the code page. A
// value with blanks at its ends is written in double quotes; a line break
// inside a value is written as the two characters "\n".
QByteArray LanguageFileText(const QList<TLanguageKey> &keys, const TTextCodec &codec);
// The keys of a language file's text in file order (comments and blank lines
// skipped), decoded from the code page, each value as a read gives it; for
// checking files against the program.
QList<TLanguageKey> ParseLanguageFileText(const QByteArray &text, const TTextCodec &codec);
