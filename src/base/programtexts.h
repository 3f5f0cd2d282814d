#pragma once
// The texts the program shows as it runs beside its window captions: dialog
// titles, column heads, buttons made at run time, messages, status-bar
// results, cell hints, file dialog titles and filters. Each has a language
// key and a built-in English text.
//
// A folder declares its texts as one struct with QV27K_TEXTS in a header:
//
//   #define QV27K_ITEM_TEXTS(X) X(OpenTitle, "Open item files") X(SavedResult, "Saved %1")
//   QV27K_DECLARE_TEXTS(TItemTexts, ItemTexts, QV27K_ITEM_TEXTS)
//
// (a long list one X(...) a line, each line ending in a backslash)
//
// and defines them once in its .cpp with QV27K_DEFINE_TEXTS, naming the
// language file's section ("Item Texts"). The member's name is the key.
// The language file replaces them when the main window is first shown, so
// read a text when it is shown (ItemTexts.SavedResult.arg(file)), never copy
// it at start; a widget that sets one when it is made takes it again on
// QEvent::LanguageChange, which every widget gets once the file is read.
// Placeholders are %1, %2 ... for QString::arg.

#include <QList>
#include <QString>

// One key of a section with the text it replaces.
struct TProgramTextKey {
    const char *Key;
    QString *Text;
};

// A section of the language file and its keys in declaration order.
struct TProgramTextSection {
    const char *Section;
    QList<TProgramTextKey> Keys;
};

#define QV27K_TEXT_MEMBER(name, english) QString name = QStringLiteral(english);
#define QV27K_TEXT_KEY(name, english) TProgramTextKey{#name, &qv27kTexts.name},

// struct TYPE with a QString member a text, the program-wide instance VAR,
// and TYPE##Section(): its section with every key.
#define QV27K_DECLARE_TEXTS(Type, var, list) \
    struct Type {                            \
        list(QV27K_TEXT_MEMBER)              \
    };                                       \
    extern Type var;                         \
    TProgramTextSection Type##Section();

#define QV27K_DEFINE_TEXTS(Type, var, section, list)        \
    Type var;                                               \
    TProgramTextSection Type##Section()                     \
    {                                                       \
        [[maybe_unused]] Type &qv27kTexts = var;            \
        return {section, {list(QV27K_TEXT_KEY)}};           \
    }
