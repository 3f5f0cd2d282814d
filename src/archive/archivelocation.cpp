/*
 * Turns an archive URL from the settings into a TArchiveLocation, and a location back into text
 * for messages. ParseArchiveUrl hands an empty URL to DefaultArchiveLocation and resolves sqlite:
 * paths against the program folder. It reads postgresql URLs in two passes: a hand parse that
 * refuses passwords and bad ports before QUrl sees the text, then QUrl for the parts and the query
 * options. ReadArchiveSettings only reads and trims the three [Archive] keys and does not parse
 * them.
 */
#include "archive/archivelocation.h"

#include "base/inifile.h"
#include "base/runcontext.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The message says where a password belongs and holds nothing taken from the URL, so a refused
// password never appears in it.
const QString PasswordPlace = QStringLiteral(
    "the archive URL must not hold a password: put it in ~/.pgpass (or the file PGPASSFILE names) or in "
    "PGPASSWORD, and write the URL as postgresql://USER@HOST:PORT/DATABASE");

}  // namespace

// Options are left out of the text, so whatever they hold never reaches a message.
QString TArchiveLocation::Display() const
{
    if (Engine == TArchiveEngine::SQLite)
        return QDir::toNativeSeparators(File);
    QString text = QStringLiteral("postgresql://");
    if (!User.isEmpty())
        text += User + QLatin1Char('@');
    // A host that holds '/' is a socket folder; percent-encoding it, so /tmp becomes %2Ftmp, keeps
    // the text readable as one URL whose path is the database alone.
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
    // USER[:PASSWORD]@HOST[:PORT] between "//" and the path, read by hand
    // first: a password is refused before anything else is looked at (the
    // message repeats no part of it), and a bad port is named as such
    const qsizetype slashes = text.indexOf(QLatin1String("://"));
    const QString scheme = slashes < 0 ? QString() : text.left(slashes).toLower();
    const bool server = scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres");
    if (server) {
        const QString rest = text.mid(slashes + 3);
        // indexOf gives -1 when no '/', '?' or '#' follows, and left(-1) then keeps the whole
        // rest.
        const QString authority = rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
        // The last '@' ends the user part; a ':' before it means a password, even an empty one as
        // in user:@host.
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0 && authority.left(at).contains(QLatin1Char(':')))
            throw EArchiveError(PasswordPlace);
        const qsizetype question = text.indexOf(QLatin1Char('?'));
        if (question >= 0 && QUrlQuery(text.mid(question + 1)).hasQueryItem(QStringLiteral("password")))
            throw EArchiveError(PasswordPlace);
        // With no '@', at is -1 and mid(0) keeps the whole authority as host and port.
        const QString hostPort = authority.mid(at + 1);
        const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
        // A colon is read as the port's only after the last ']', so [::1]:5433 gives port 5433,
        // while [::1] alone has no port and keeps the default.
        if (colon >= 0 && colon > hostPort.lastIndexOf(QLatin1Char(']'))) {
            bool number = false;
            const int port = hostPort.mid(colon + 1).toInt(&number);
            if (!number || port <= 0 || port > 65535)
                throw EArchiveError(QStringLiteral("archive URL \"%1\": the port is not a number from 1 to 65535")
                                        .arg(text.left(text.indexOf(QLatin1Char('?')))));
        }
    }
    // StrictMode makes QUrl refuse invalid text instead of correcting it, so a malformed URL is
    // reported rather than read some other way.
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid() || !server)
        throw EArchiveError(QStringLiteral("archive URL: \"%1\" is neither postgresql://USER@HOST:PORT/DATABASE nor "
                                           "sqlite:PATH")
                                .arg(u.isValid() ? u.toDisplayString(QUrl::RemovePassword) : QStringLiteral("?")));
    // A second check, on what QUrl itself took as the password.
    if (!u.password().isEmpty())
        throw EArchiveError(PasswordPlace);
    TArchiveLocation where;
    where.Engine = TArchiveEngine::PostgreSQL;
    where.User = u.userName();
    where.Host = u.host().isEmpty() ? QStringLiteral("localhost") : u.host();
    where.Port = u.port(5432);
    where.Database = u.path().mid(1);
    QStringList options;
    const QUrlQuery query(u);
    // Query items are read last, so host, port, user and dbname there override the URL's own
    // parts. Any other key goes into Options as key=value joined by ';', which is why a key that
    // holds '=' or ';', or a value that holds ';', is refused.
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
    // An empty path, or one like /shop/extra, names no single database.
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
    // Each key is trimmed, and a key that is absent gives an empty string.
    return {ini.ReadString(section, QStringLiteral("Url"), QString()).trimmed(),
            ini.ReadString(section, QStringLiteral("PushUrl"), QString()).trimmed(),
            ini.ReadString(section, QStringLiteral("Register"), QString()).trimmed()};
}
