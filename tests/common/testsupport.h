#pragma once
// Helpers shared by the tests.

#include "base/runcontext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <ostream>

// A fresh, empty program folder for one test, with a context of its own on
// it (the locale's code page and separator unless the test sets them).
class TTempProgramDir {
public:
    TTempProgramDir();
    ~TTempProgramDir();
    QString Path() const;                  // with a trailing separator
    QString File(const QString &name) const;
    void Write(const QString &name, const QByteArray &bytes) const;
    QByteArray Read(const QString &name) const;

private:
    QTemporaryDir FDir;

public:
    TRunContext Context{FDir.path()};
};

// Runs the event loop until every call queued so far (queued signals and
// invocations, zero-time timers) has run, as a call queued now runs after
// them; false when that takes longer than deadlineMs.
bool RunQueuedCalls(int deadlineMs = 5000);

// Bytes written as hex pairs, e.g. "03 8e 90" (for readable failures).
QString HexBytes(const QByteArray &bytes);
// "03 8E 90" or "038e90" back to bytes.
QByteArray FromHex(const char *text);

// Readable failures: GoogleTest finds these printers by argument-dependent
// lookup, so every EXPECT_EQ and matcher on these types prints both values
// as text instead of their raw object bytes. A QString prints as its text in
// quotes, a QByteArray as quoted text while it is mostly printable and as
// hex bytes otherwise; other Qt values print as qDebug() shows them.
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
void PrintTo(QChar c, std::ostream *os);
void PrintTo(const QStringList &list, std::ostream *os);
void PrintTo(QLatin1String text, std::ostream *os);
class QVariant;
class QDate;
class QTime;
class QDateTime;
class QJsonValue;
class QJsonObject;
class QJsonArray;
class QPoint;
class QSize;
class QRect;
class QRegularExpression;
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QTime &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
void PrintTo(const QJsonValue &value, std::ostream *os);
void PrintTo(const QJsonObject &value, std::ostream *os);
void PrintTo(const QJsonArray &value, std::ostream *os);
void PrintTo(const QPoint &value, std::ostream *os);
void PrintTo(const QSize &value, std::ostream *os);
void PrintTo(const QRect &value, std::ostream *os);
void PrintTo(const QRegularExpression &value, std::ostream *os);
class QModelIndex;
void PrintTo(const QModelIndex &index, std::ostream *os);
// Defined in the widget tests' entry (testmain.cpp): a GUI type.
class QKeySequence;
class QColor;
void PrintTo(const QKeySequence &keys, std::ostream *os);
void PrintTo(const QColor &color, std::ostream *os);

// The project's value types that tests compare.
struct TSettingWarning;
struct TCellPos;
struct TCellEdit;
struct TCodePageCell;
struct TRecy;
struct TItemKinds;
struct TFieldChange;
void PrintTo(const TSettingWarning &warning, std::ostream *os);
void PrintTo(const TCellPos &pos, std::ostream *os);
void PrintTo(const TCellEdit &edit, std::ostream *os);
void PrintTo(const TCodePageCell &cell, std::ostream *os);
void PrintTo(const TRecy &recy, std::ostream *os);
void PrintTo(const TItemKinds &kinds, std::ostream *os);
void PrintTo(const TFieldChange &change, std::ostream *os);

// A matcher on anything with contains(): the substring of a QString or a
// QByteArray, the element of a QStringList or another Qt container, the key
// of a QJsonObject. Unlike EXPECT_TRUE(x.contains(...)), a failure prints x.
//   EXPECT_THAT(log, ContainsText("Retry:20"));
//   EXPECT_THAT(log, Not(ContainsText("Retry:")));
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Not;
MATCHER_P(ContainsText, needle, (negation ? "does not contain " : "contains ") + ::testing::PrintToString(needle))
{
    return arg.contains(needle);
}
