#pragma once
// Helpers shared by the tests.

#include "base/runcontext.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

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

// Bytes written as hex pairs, e.g. "03 8e 90" (for readable failures).
QString HexBytes(const QByteArray &bytes);
// "03 8E 90" or "038e90" back to bytes.
QByteArray FromHex(const char *text);
