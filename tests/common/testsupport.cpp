/*
 * Implements the shared test helpers: a temporary program folder whose files are written and read
 * by name, a way to drain queued calls, hex conversions, and GoogleTest printers that turn Qt and
 * project values into readable text. Every string-like value goes through PrintQuoted, so quotes,
 * backslashes and control characters come out escaped the same way whatever type holds them. Other
 * Qt values go through PrintDebug, which reuses QDebug's text. The TItemKinds and TFieldChange
 * printers share KindName to turn a kind number into a word.
 */
#include "common/testsupport.h"

#include "items/codepagecells.h"
#include "items/gridrules.h"
#include "items/itemtables.h"
#include "items/tablechange.h"
#include "transfer/downloadchanges.h"
#include "transfer/downloadkinds.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QTest>
#include <QTime>
#include <QVariant>

#include <memory>

TTempProgramDir::TTempProgramDir() = default;

TTempProgramDir::~TTempProgramDir() = default;

// The trailing separator lets File() append a name directly; a name such as "a/b.txt" points into
// a subfolder a.
QString TTempProgramDir::Path() const { return FDir.path() + QLatin1Char('/'); }

QString TTempProgramDir::File(const QString &name) const { return Path() + name; }

void TTempProgramDir::Write(const QString &name, const QByteArray &bytes) const
{
    QFile f(File(name));
    // Missing parent folders are made first, so names with subfolders work; when the file cannot
    // be opened nothing is written and nothing is reported.
    QDir().mkpath(QFileInfo(f).absolutePath());
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TTempProgramDir::Read(const QString &name) const
{
    QFile f(File(name));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RunQueuedCalls(int deadlineMs)
{
    // The flag is shared-owned so the queued lambda still has it to set even after qWaitFor gave
    // up and this function returned.
    const auto done = std::make_shared<bool>(false);
    // Queued on the application object, the lambda runs only after the calls queued before it, so
    // done turning true means those have run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done] { *done = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *done; }, deadlineMs);
}

QString HexBytes(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QByteArray FromHex(const char *text)
{
    QByteArray t(text);
    // Spaces are dropped first, so "03 8e 90" and "038e90" both decode to the same three bytes.
    t.replace(' ', "");
    return QByteArray::fromHex(t);
}

namespace {

// Text in double quotes with C escapes for quotes, backslashes and control
// characters; everything else as it is (UTF-8).
void PrintQuoted(const QString &text, std::ostream *os)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Remaining control characters and DEL become \xNN with two lower-case hex digits,
            // e.g. U+0001 prints as \x01; characters above 0x7f are kept and leave as UTF-8.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    *os << out.toStdString();
}

template <class T> void PrintDebug(const T &value, std::ostream *os)
{
    QString text;
    // nospace and noquote stop QDebug from adding spaces between items and quotes around strings.
    QDebug(&text).nospace().noquote() << value;
    *os << text.toStdString();
}

}  // namespace

void PrintTo(const QString &text, std::ostream *os) { PrintQuoted(text, os); }

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    // Counts printable ASCII plus newline, carriage return and tab; any other byte, including
    // UTF-8 and code page letters, counts against text.
    qsizetype printable = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x20 && u < 0x7f) || u == '\n' || u == '\r' || u == '\t')
            ++printable;
    }
    // Mostly text (settings, logs, item files with a few code page letters):
    // quoted with \xNN for the rest; binary (frames, images): hex pairs.
    if (printable * 4 >= bytes.size() * 3) {
        // The quoted form is chosen when at least three quarters of the bytes are printable: 3 of
        // 4 passes (12 >= 12), 2 of 4 falls to hex. An empty array also takes this branch (0 >= 0)
        // and prints as "".
        std::string out = "\"";
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\')
                out += '\\', out += c;
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (u >= 0x20 && u < 0x7f)
                out += c;
            else
                out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0')).toStdString();
        }
        *os << out << '"';
    } else {
        *os << bytes.size() << (bytes.size() == 1 ? " byte: " : " bytes: ") << bytes.toHex(' ').toStdString();
    }
}

void PrintTo(QChar c, std::ostream *os)
{
    // The character is printed quoted, then its code point as four upper-case hex digits, e.g. "é"
    // (U+00E9).
    PrintQuoted(QString(c), os);
    *os << " (U+" << QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().toStdString() << ')';
}

void PrintTo(QLatin1String text, std::ostream *os) { PrintQuoted(QString(text), os); }

void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    // The first element gets a leading space and the others ", ", so {"a", "b"} prints as { "a",
    // "b" } and an empty list as {}.
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : " ");
        PrintQuoted(list[i], os);
    }
    *os << (list.isEmpty() ? "}" : " }");
}

void PrintTo(const QVariant &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QDate &value, std::ostream *os) { *os << value.toString(Qt::ISODate).toStdString(); }
void PrintTo(const QTime &value, std::ostream *os) { *os << value.toString(Qt::ISODateWithMs).toStdString(); }
void PrintTo(const QDateTime &value, std::ostream *os) { *os << value.toString(Qt::ISODateWithMs).toStdString(); }
void PrintTo(const QJsonValue &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QJsonObject &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QJsonArray &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QPoint &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QSize &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QRect &value, std::ostream *os) { PrintDebug(value, os); }
void PrintTo(const QRegularExpression &value, std::ostream *os)
{
    *os << "pattern ";
    PrintQuoted(value.pattern(), os);
}

void PrintTo(const QModelIndex &index, std::ostream *os)
{
    // An invalid index is printed as words rather than as its row and column.
    if (index.isValid())
        *os << "index (row " << index.row() << ", column " << index.column() << ')';
    else
        *os << "invalid index";
}

void PrintTo(const TSettingWarning &warning, std::ostream *os)
{
    *os << '[' << warning.Section.toStdString() << "] " << warning.Key.toStdString() << '=';
    PrintQuoted(warning.Value, os);
    *os << ", used instead ";
    PrintQuoted(warning.UsedInstead, os);
}

void PrintTo(const TCellPos &pos, std::ostream *os) { *os << "cell (column " << pos.Col << ", row " << pos.Row << ')'; }

void PrintTo(const TCellEdit &edit, std::ostream *os)
{
    *os << "cell (column " << edit.Col << ", row " << edit.Row << ") ";
    PrintQuoted(edit.Before, os);
    *os << " -> ";
    PrintQuoted(edit.After, os);
}

void PrintTo(const TCodePageCell &cell, std::ostream *os)
{
    *os << cell.Table.toStdString() << ' ' << cell.Row << ", " << cell.Column.toStdString() << ": ";
    PrintQuoted(cell.Text, os);
    *os << " lacks";
    // Each missing character is printed as U+ with at least four upper-case hex digits; a code
    // point above 0xFFFF keeps all its digits, e.g. U+1F600.
    for (const char32_t c : cell.Chars)
        *os << QStringLiteral(" U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
}

void PrintTo(const TRecy &recy, std::ostream *os)
{
    *os << "recycling {PLU ";
    PrintQuoted(recy.PLUNo, os);
    *os << ", price ";
    PrintQuoted(recy.PkgPrice, os);
    *os << ", barcode ";
    PrintQuoted(recy.BCode, os);
    *os << ", sold " << recy.SoldQty << " for " << recy.SoldTotal << ", returned " << recy.RtnQty << " for "
        << recy.RtnTotal << '}';
}

namespace {
const char *KindName(int kind)
{
    // The names are indexed by kind number; any number outside 0 to 3 prints as "?".
    static const char *const names[] = {"PLU", "Department", "Recycling", "Parameters"};
    return kind >= 0 && kind < int(std::size(names)) ? names[kind] : "?";
}
}  // namespace

void PrintTo(const TItemKinds &kinds, std::ostream *os)
{
    *os << '{';
    const char *separator = "";
    // Only the low eight bits of Bits are tested: bit 0 is PLU and bit 2 is Recycling, while bits
    // 4 to 7 print as "?". So Bits 0b101 prints {PLU, Recycling}.
    for (int kind = 0; kind < 8; ++kind)
        if (kinds.Bits & (1u << kind)) {
            *os << separator << KindName(kind);
            separator = ", ";
        }
    *os << '}';
}

void PrintTo(const TFieldChange &change, std::ostream *os)
{
    *os << KindName(change.Kind) << ' ' << change.No << ", " << change.Field.toStdString() << ": register ";
    PrintQuoted(change.Register, os);
    *os << ", new ";
    PrintQuoted(change.New, os);
}
