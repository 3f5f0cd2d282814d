#include "common/testsupport.h"


#include <QDir>
#include <QFileInfo>
#include <QFile>

TTempProgramDir::TTempProgramDir() = default;

TTempProgramDir::~TTempProgramDir() = default;

QString TTempProgramDir::Path() const { return FDir.path() + QLatin1Char('/'); }

QString TTempProgramDir::File(const QString &name) const { return Path() + name; }

void TTempProgramDir::Write(const QString &name, const QByteArray &bytes) const
{
    QFile f(File(name));
    QDir().mkpath(QFileInfo(f).absolutePath());
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TTempProgramDir::Read(const QString &name) const
{
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString HexBytes(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QByteArray FromHex(const char *text)
{
    QByteArray t(text);
    t.replace(' ', "");
    return QByteArray::fromHex(t);
}
