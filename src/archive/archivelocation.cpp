#include "archive/archivelocation.h"

#include "base/inifile.h"
#include "base/runcontext.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString PasswordPlace = QStringLiteral(
    "the archive URL must not hold a password: put it in ~/.pgpass (or the file PGPASSFILE names) or in "
    "PGPASSWORD, and write the URL as postgresql://USER@HOST:PORT/DATABASE");

}  // namespace

QString TArchiveLocation::Display() const
{
    if (Engine == TArchiveEngine::SQLite)
        return QDir::toNativeSeparators(File);
    QString text = QStringLiteral("postgresql://");
    if (!User.isEmpty())
        text += User + QLatin1Char('@');
    text += Host.contains(QLatin1Char('/')) ? QString::fromLatin1(QUrl::toPercentEncoding(Host)) : Host;
    text += QLatin1Char(':') + QString::number(Port) + QLatin1Char('/') + Database;
    return text;
}

TArchiveLocation DefaultArchiveLocation(const QString &programDir)
{
    TArchiveLocation where;
    where.File = QDir(programDir).absoluteFilePath(QStringLiteral("Data/archive.sqlite"));
    return where;
}

TArchiveLocation ParseArchiveUrl(const QString &url, const QString &programDir)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return DefaultArchiveLocation(programDir);
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        QString path = text.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty())
            throw EArchiveError(QStringLiteral("archive URL \"%1\": name the SQLite file, e.g. sqlite:Data/archive.sqlite")
                                    .arg(text));
        TArchiveLocation where;
        where.File = QDir(programDir).absoluteFilePath(path);
        return where;
    }
    const QUrl u(text, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        throw EArchiveError(QStringLiteral("archive URL: \"%1\" is neither postgresql://USER@HOST:PORT/DATABASE nor "
                                           "sqlite:PATH")
                                .arg(u.isValid() ? u.toDisplayString(QUrl::RemovePassword) : QStringLiteral("?")));
    // the password is not repeated in the message
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (!u.password().isEmpty() || (at >= 0 && text.left(at).mid(scheme.size() + 3).contains(QLatin1Char(':'))))
        throw EArchiveError(PasswordPlace);
    TArchiveLocation where;
    where.Engine = TArchiveEngine::PostgreSQL;
    where.User = u.userName();
    where.Host = u.host().isEmpty() ? QStringLiteral("localhost") : u.host();
    where.Port = u.port(5432);
    where.Database = u.path().mid(1);
    QStringList options;
    const QUrlQuery query(u);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password"))
            throw EArchiveError(PasswordPlace);
        if (key == QLatin1String("host"))
            where.Host = value;
        else if (key == QLatin1String("port"))
            where.Port = value.toInt();
        else if (key == QLatin1String("user"))
            where.User = value;
        else if (key == QLatin1String("dbname"))
            where.Database = value;
        else if (!key.isEmpty() && !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char(';'))
                 && !value.contains(QLatin1Char(';')))
            options << key + QLatin1Char('=') + value;
        else
            throw EArchiveError(QStringLiteral("archive URL: the option \"%1\" cannot be passed on").arg(key));
    }
    where.Options = options.join(QLatin1Char(';'));
    if (where.Database.isEmpty() || where.Database.contains(QLatin1Char('/')))
        throw EArchiveError(QStringLiteral("archive URL \"%1\": name the database, as in "
                                           "postgresql://USER@HOST:PORT/DATABASE")
                                .arg(where.Display()));
    if (where.Port <= 0 || where.Port > 65535)
        throw EArchiveError(QStringLiteral("archive URL \"%1\": the port is not a number from 1 to 65535")
                                .arg(where.Display()));
    return where;
}

TArchiveSettings ReadArchiveSettings(const TRunContext &context)
{
    const TIniFile ini = context.SettingsFile();
    const QString section = QStringLiteral("Archive");
    return {ini.ReadString(section, QStringLiteral("Url"), QString()).trimmed(),
            ini.ReadString(section, QStringLiteral("PushUrl"), QString()).trimmed(),
            ini.ReadString(section, QStringLiteral("Register"), QString()).trimmed()};
}
