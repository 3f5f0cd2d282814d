/*
 * Turns collection runs into JSON lines and back. Each register's part becomes one compact object
 * tagged with the run's start, followed by one closing object for the run. AppendCollectLog reads
 * the existing log, adds these lines and writes the file whole. LastCollectRun scans every line
 * and keeps those that share the last line's run stamp. The summary and status-line helpers turn a
 * run into text for people.
 */
#include "reports/collectlog.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "reports/reportpagetexts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An invalid time gives an empty string, which TimeOf reads back as an invalid QDateTime, so an
// unset End survives a round trip.
QString TimeText(const QDateTime &t) { return t.toString(Qt::ISODate); }
QDateTime TimeOf(const QJsonValue &v) { return QDateTime::fromString(v.toString(), Qt::ISODate); }

QJsonArray Strings(const QStringList &list) { return QJsonArray::fromStringList(list); }
// A value that is not an array gives an empty list; items that are not strings become empty
// strings.
QStringList StringsOf(const QJsonValue &v)
{
    QStringList list;
    for (const QJsonValue &item : v.toArray())
        list << item.toString();
    return list;
}

// Compact JSON has no line breaks of its own (those inside strings are escaped), so each object
// fills exactly one line.
QByteArray Line(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; }

// Negative spans count as 0, and secsTo also gives 0 when either time is invalid. For example, 125
// seconds gives "2 min 5 s" and 59 gives "59 s".
QString Duration(const QDateTime &start, const QDateTime &end)
{
    const qint64 s = qMax<qint64>(0, start.secsTo(end));
    return s >= 60 ? QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60) : QStringLiteral("%1 s").arg(s);
}

}  // namespace

int TCollectRun::CompleteCount() const
{
    int n = 0;
    for (const TCollectEntry &e : Registers)
        n += e.Complete() ? 1 : 0;
    return n;
}

QString CollectLogPath(const QString &programDir)
{
    // The relative part is joined to the folder; no folder is created here.
    return QDir(programDir).filePath(QStringLiteral("Data/collect.log"));
}

namespace {

QJsonObject EntryObject(const QDateTime &runStart, const TCollectEntry &e)
{
    return {{QStringLiteral("run"), TimeText(runStart)},
            {QStringLiteral("register"), e.Register},
            {QStringLiteral("start"), TimeText(e.Start)},
            {QStringLiteral("end"), TimeText(e.End)},
            {QStringLiteral("kinds"), Strings(e.Kinds)},
            {QStringLiteral("fetched"), Strings(e.Fetched)},
            {QStringLiteral("outcome"), e.Outcome},
            {QStringLiteral("tries"), e.Tries},
            {QStringLiteral("failure"), e.Failure},
            {QStringLiteral("bytes"), e.Bytes},
            {QStringLiteral("files"), Strings(e.Files)}};
}

// Missing or mistyped keys leave defaults: empty strings and lists, invalid times, and 0 for Tries
// and Bytes.
TCollectEntry EntryOf(const QJsonObject &o)
{
    TCollectEntry e;
    e.Register = o.value(QStringLiteral("register")).toString();
    e.Start = TimeOf(o.value(QStringLiteral("start")));
    e.End = TimeOf(o.value(QStringLiteral("end")));
    e.Kinds = StringsOf(o.value(QStringLiteral("kinds")));
    e.Fetched = StringsOf(o.value(QStringLiteral("fetched")));
    e.Outcome = o.value(QStringLiteral("outcome")).toString();
    e.Tries = o.value(QStringLiteral("tries")).toInt();
    e.Failure = o.value(QStringLiteral("failure")).toString();
    e.Bytes = qint64(o.value(QStringLiteral("bytes")).toDouble());
    e.Files = StringsOf(o.value(QStringLiteral("files")));
    return e;
}

}  // namespace

QByteArray CollectEntryLine(const QDateTime &runStart, const TCollectEntry &entry)
{
    return Line(EntryObject(runStart, entry));
}

std::optional<TCollectEntry> ReadCollectEntry(const QByteArray &line)
{
    // Trimming lets a line that still carries its '\n' or a '\r' parse. The run's own line has no
    // "register" and yields none, as does text that is not a JSON object.
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("register")))
        return std::nullopt;
    return EntryOf(doc.object());
}

QByteArray CollectLogLines(const TCollectRun &run)
{
    QByteArray bytes;
    // Register lines come first and the run line last, so the run line is the one LastCollectRun
    // finds at the end of the log.
    for (const TCollectEntry &e : run.Registers)
        bytes += CollectEntryLine(run.Start, e);
    bytes += Line({{QStringLiteral("run"), TimeText(run.Start)},
                   {QStringLiteral("end"), TimeText(run.End)},
                   {QStringLiteral("registers"), int(run.Registers.size())},
                   {QStringLiteral("complete"), run.CompleteCount()},
                   {QStringLiteral("findings"), Strings(run.Findings)}});
    return bytes;
}

void AppendCollectLog(const QString &path, const TCollectRun &run)
{
    QByteArray bytes;
    QFile file(path);
    // A missing log simply starts empty; an existing one that cannot be opened stops the append
    // before anything is written.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        bytes = file.readAll();
        file.close();
        // A log cut off mid-line gets a line break, so the new run's first line does not run on
        // into the broken one.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
    }
    // Creates the Data folder when it is not there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveFileWhole(path, bytes + CollectLogLines(run));
}

std::optional<TCollectRun> LastCollectRun(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // the lines of the last run: those with the last line's "run"
    QList<QJsonObject> objects;
    // Lines that are not JSON objects with a "run" key, blank ones included, are passed over.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject() && doc.object().contains(QStringLiteral("run")))
            objects << doc.object();
    }
    if (objects.isEmpty())
        return std::nullopt;
    // The run is chosen by the stamp of the last object read, and lines with that stamp are
    // gathered wherever they stand in the file.
    const QString last = objects.last().value(QStringLiteral("run")).toString();
    TCollectRun run;
    run.Start = QDateTime::fromString(last, Qt::ISODate);
    for (const QJsonObject &o : std::as_const(objects)) {
        if (o.value(QStringLiteral("run")).toString() != last)
            continue;
        // An object without "register" is the run's own line; if there are several, the last one
        // read sets End and Findings.
        if (!o.contains(QStringLiteral("register"))) {
            run.End = TimeOf(o.value(QStringLiteral("end")));
            run.Findings = StringsOf(o.value(QStringLiteral("findings")));
            continue;
        }
        run.Registers << EntryOf(o);
    }
    // a run cut off before its own line ends with its last register
    if (!run.End.isValid())
        for (const TCollectEntry &e : std::as_const(run.Registers))
            run.End = qMax(run.End, e.End);
    return run;
}

QStringList CollectSummaryLines(const TCollectRun &run)
{
    QStringList lines;
    int width = 0;
    // Example: registers "Till1" and "Till10" give width 6, so each name with its colon is padded
    // to 9 characters and the counts start in one column, as in "Till1:   6 of 6 reports, 2 min 5
    // s".
    for (const TCollectEntry &e : run.Registers)
        width = qMax(width, int(e.Register.size()));
    for (const TCollectEntry &e : run.Registers) {
        QString line = (e.Register + QLatin1Char(':')).leftJustified(width + 3)
                       + QStringLiteral("%1 of %2 reports, %3").arg(e.Fetched.size()).arg(e.Kinds.size())
                             .arg(Duration(e.Start, e.End));
        // A try count appears only after a retry, and the outcome with its failure only for a
        // register that did not end "ok".
        if (e.Tries > 1)
            line += QStringLiteral(", %1 tries").arg(e.Tries);
        if (!e.Complete())
            line += QStringLiteral(", %1: %2").arg(e.Outcome, e.Failure);
        lines << line;
    }
    for (const QString &finding : run.Findings)
        lines << QStringLiteral("archive check: ") + finding;
    return lines;
}

QString CollectStatusLine(const TCollectRun &run, const QDateTime &now)
{
    // A run cut off before its end time is dated by its start.
    const QDateTime at = run.End.isValid() ? run.End : run.Start;
    const QString time = at.toString(QStringLiteral("HH:mm"));
    QString when;
    // Only calendar dates are compared, so at 00:10 a run that ended at 23:30 the day before gets
    // the yesterday text.
    if (at.date() == now.date())
        when = ReportPageTexts.CollectToday.arg(time);
    else if (at.date() == now.date().addDays(-1))
        when = ReportPageTexts.CollectYesterday.arg(time);
    else
        when = at.date().toString(Qt::ISODate) + QLatin1Char(' ') + time;
    QStringList failed;
    for (const TCollectEntry &e : run.Registers)
        if (!e.Complete())
            failed << e.Register;
    const QString how = failed.isEmpty() ? ReportPageTexts.CollectAllReports
                                         : ReportPageTexts.CollectFailed.arg(failed.join(QStringLiteral(", ")));
    // Each chained arg fills the lowest remaining placeholder, so the text's placeholders take, in
    // turn, the time, the complete count, the register count and the outcome.
    QString line = ReportPageTexts.LastCollection.arg(when)
                       .arg(run.CompleteCount())
                       .arg(run.Registers.size())
                       .arg(how);
    if (!run.Findings.isEmpty())
        line += run.Findings.size() == 1 ? ReportPageTexts.CollectFinding
                                         : ReportPageTexts.CollectFindings.arg(run.Findings.size());
    return line;
}
