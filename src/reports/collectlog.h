#pragma once
// The record of unattended collection runs: Data/collect.log in the program
// folder, one JSON object a line, readable by scripts.
//
// A run writes one line a register:
//   {"run":"2026-12-13T23:30:00","register":"Till1","start":"...","end":"...",
//    "kinds":["plu","dept","recy","daily","cashier","cash"],
//    "fetched":["plu",...],"outcome":"ok|failed|cancelled","tries":1,
//    "failure":"Connect...Error! (...)","bytes":123456,"files":["..."]}
// and then one line for the run itself (no "register"):
//   {"run":"...","end":"...","registers":4,"complete":4,"findings":["..."]}
// Times are local, ISO 8601 without a zone. "run" (the run's start) ties the
// lines of a run together; the last run is the one whose line comes last.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One register's part of a run.
struct TCollectEntry {
    QString Register;
    QDateTime Start, End;
    QStringList Kinds;     // the kinds asked for, as the command line's words
    QStringList Fetched;   // the kinds fetched and stored
    QString Outcome;       // "ok" (every kind fetched), "failed" or "cancelled"
    int Tries = 0;
    QString Failure;       // the last failed step and its reason; empty when ok
    qint64 Bytes = 0;      // the bytes of the report files stored
    QStringList Files;     // the report files stored

    bool Complete() const { return Outcome == QLatin1String("ok"); }
};

struct TCollectRun {
    QDateTime Start, End;
    QList<TCollectEntry> Registers;
    QStringList Findings;  // what the archive check found at the end (none: empty)

    int CompleteCount() const;
};

// The log's file in a program folder: DIR/Data/collect.log.
QString CollectLogPath(const QString &programDir);

// One register's line of a run that started at runStart, ending with '\n'
// (a collecting child hands its part to the run this way), and back: none
// for a line that is not a register's.
QByteArray CollectEntryLine(const QDateTime &runStart, const TCollectEntry &entry);
std::optional<TCollectEntry> ReadCollectEntry(const QByteArray &line);

// The lines of a run, each ending with '\n'.
QByteArray CollectLogLines(const TCollectRun &run);
// Adds the run's lines to the log (the file is rewritten whole through the
// safe writer, so a cut leaves the log as it was). Throws EFileError.
void AppendCollectLog(const QString &path, const TCollectRun &run);
// The last run of the log; none when the file is missing or holds no run.
// Lines that do not read are passed over. Throws EFileError when the file is
// there but cannot be read.
std::optional<TCollectRun> LastCollectRun(const QString &path);

// For a person in the morning: a line a register (name, reports fetched of
// those asked, time, or the failed step and reason), then the findings.
QStringList CollectSummaryLines(const TCollectRun &run);
// One line for a status bar: "Last collection: today 23:31, 4 of 4 registers,
// all reports" ("yesterday", else the date), or "..., 3 of 4 registers,
// Till2 failed" ...; now is the moment the line is made for.
QString CollectStatusLine(const TCollectRun &run, const QDateTime &now);
