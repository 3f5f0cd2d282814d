/*
 * Finds, reads and writes language files. The file name is built from the context's base name and
 * looked up in the program folder first, then in the shared language folder. TLanguageFile keeps
 * one copy of the file loaded from its construction to its destruction. The read helpers use each
 * current text as its own default, so a missing key keeps the built-in text. LanguageFileText and
 * ParseLanguageFileText convert between a key list and file text, using the same quoting that
 * reads apply.
 */
#include "base/languagefile.h"

#include "base/runcontext.h"
#include "base/textcodec.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The longest value a read returns, as a 2048-character buffer holds.
constexpr qsizetype MaxValueLength = 2047;

// Needs at least two characters, so a lone '"' is not taken as a quoted empty value.
bool IsQuoted(const QString &value)
{
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
}

QString Unquoted(const QString &value) { return IsQuoted(value) ? value.mid(1, value.size() - 2) : value; }
} // namespace

void NameLanguageFileAfter(TRunContext &context, const QString &executablePath)
{
    // completeBaseName drops only the last suffix: "tools/qv27k-manager.exe" gives
    // "qv27k-manager". An empty result keeps the current base.
    const QString base = QFileInfo(executablePath).completeBaseName();
    if (!base.isEmpty())
        context.LanguageBase = base;
}

QString LanguageFileName(const TRunContext &context)
{
    const QString name = context.LanguageBase + QStringLiteral(".LNG");
    const QString own = context.ProgramFile(name);
    // The shared folder is used only when the program folder has no file and the shared file
    // exists. Otherwise the program folder's name is returned, even when that file is missing.
    if (QFileInfo::exists(own) || context.SharedLanguageDir.isEmpty())
        return own;
    const QString shared = QDir(context.SharedLanguageDir).filePath(name);
    return QFileInfo::exists(shared) ? shared : own;
}

TLanguageFile::TLanguageFile(const QString &fileName, const TTextCodec &codec) : FIni(fileName, codec)
{
    // The one load for the object's lifetime; the destructor ends it.
    FIni.BeginRead();
}

TLanguageFile::~TLanguageFile() { FIni.EndRead(); }

QString TLanguageFile::Read(const QString &section, const QString &key, const QString &def) const
{
    return FIni.ReadString(section, key, def).left(MaxValueLength);
}

void ReadTextArray(const TLanguageFile &file, const QString &section, QStringList &array, int lastIndex)
{
    for (int i = 0; i <= lastIndex; ++i) {
        // The array grows with empty entries up to lastIndex, so those new entries default to the
        // empty text. A negative lastIndex changes nothing.
        if (i >= array.size())
            array.append(QString());
        array[i] = file.Read(section, QString::number(i), array.at(i));
    }
}

void ReadStringKey(const TLanguageFile &file, const QString &key, QString &text)
{
    text = file.Read(QStringLiteral("String"), key, text);
}

QByteArray LanguageFileText(const QList<TLanguageKey> &keys, const TTextCodec &codec)
{
    QString text;
    QString section;
    for (const TLanguageKey &key : keys) {
        // A header is written whenever the section differs from the previous key's. Keys of one
        // section that are split by another section therefore get two headers, which a read
        // merges.
        if (text.isEmpty() || key.Section != section) {
            if (!text.isEmpty())
                text += QLatin1String("\r\n");
            section = key.Section;
            text += QLatin1Char('[') + section + QLatin1String("]\r\n");
        }
        QString value = key.Value;
        value.replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // A value with blanks at its ends, or one that already looks quoted, is put in quotes
        // because a read strips one pair: "a" is written ""a"" and reads back as "a".
        if (value != value.trimmed() || IsQuoted(value))
            value = QLatin1Char('"') + value + QLatin1Char('"');
        text += key.Key + QLatin1Char('=') + value + QLatin1String("\r\n");
    }
    return codec.ToAnsi(text);
}

QList<TLanguageKey> ParseLanguageFileText(const QByteArray &text, const TTextCodec &codec)
{
    QList<TLanguageKey> keys;
    QString section;
    for (QString line : codec.FromAnsi(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2);
            continue;
        }
        // The key is split at the first '=', so any later '=' signs stay in the value. A line
        // without '=' is a key with an empty value, and keys before any header get an empty
        // section.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            keys.append({section, trimmed, QString()});
        else
            keys.append({section, line.left(eq).trimmed(), Unquoted(line.mid(eq + 1).trimmed())});
    }
    return keys;
}
