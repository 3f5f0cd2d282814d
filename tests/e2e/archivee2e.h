#pragma once
// What the end-to-end runs of the report archive share: qv27k in a program
// folder whose SYSTEM.CFG names the archive, the archive opened from the
// test to count and read its rows, stored reports written as catalogue
// rows, and the JSON of qv27k's output.

#include "archive/archive.h"
#include "common/pgserver.h"
#include "common/testsupport.h"
#include "qv27krun.h"
#include "reports/reportstore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace archivee2e {

inline const QString BinDir = QStringLiteral(QV27K_BIN_DIR);
inline const QString SampleState = QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json");

// qv27k-sim trading on a state file (--sell N, --close-day): its exit
// status, -1 when it did not end within half a minute.
inline int RunSim(const QStringList &args)
{
    QProcess p;
    p.start(BinDir + QStringLiteral("/qv27k-sim"), args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(3000);
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// An amount in cents, as the comparisons take it.
inline qint64 Cents(double value) { return std::llround(value * 100); }

inline QJsonObject JsonOf(const TQv27kRun &run) { return QJsonDocument::fromJson(run.Out.toUtf8()).object(); }

// A program folder of its own whose archive is SQLite (Data/archive.sqlite)
// or a fresh database on the test program's PostgreSQL server.
class TArchiveFolder {
public:
    explicit TArchiveFolder(bool postgres)
    {
        if (postgres)
            FUrl = SharedPgServer().Url(SharedPgServer().UniqueDatabase());
        if (!FUrl.isEmpty())
            Settings(QStringLiteral("[Archive]\r\nUrl=%1\r\n").arg(FUrl));
        TReportStore(Path()).CreateWorkFolders();
    }
    QString Path() const { return FDir.path(); }
    QString File(const QString &name) const { return FDir.filePath(name); }
    // The archive's URL as qv27k takes it.
    QString Url() const { return FUrl.isEmpty() ? QStringLiteral("sqlite:") + File(QStringLiteral("Data/archive.sqlite")) : FUrl; }
    void Settings(const QString &text) const
    {
        QFile f(File(QStringLiteral("SYSTEM.CFG")));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toLatin1());
    }
    // qv27k in this folder (LC_ALL=C: a point as the decimal separator).
    TQv27kRun Run(const QStringList &args, int timeoutMs = 120000) const
    {
        qputenv("LC_ALL", "C");
        return RunQv27k(BinDir, QStringList{QStringLiteral("--program-dir"), Path()} + args, timeoutMs);
    }
    // A stored report: its file and a catalogue row.
    void AddReport(TReportPage page, const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(File(QStringLiteral("duFile")));
        const QString path = File(QStringLiteral("duFile/") + name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        TReportStore store(Path());
        store.OpenReportCatalog(PageCatalog(page)).Append(QDir::toNativeSeparators(path));
    }

private:
    QTemporaryDir FDir;
    QString FUrl;
};

// Opens an archive by its URL, from the test.
inline std::unique_ptr<TArchive> OpenArchive(const QString &url)
{
    return std::make_unique<TArchive>(ParseArchiveUrl(url, QDir::tempPath()));
}

// The first column of every row a query gives, as text.
inline QStringList Column(const TArchive &archive, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(archive.Database());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    QStringList list;
    if (!q.exec())
        return {QStringLiteral("query failed: ") + sql};
    while (q.next())
        list << q.value(0).toString();
    return list;
}

}  // namespace archivee2e
