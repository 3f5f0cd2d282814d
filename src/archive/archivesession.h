#pragma once
// The archive of a run: which archive (SYSTEM.CFG [Archive] Url, else
// Data/archive.sqlite of the program folder), the register's name in it, and
// the store's hook that archives every fetched report in the step that adds
// its catalogue row.

#include "archive/archive.h"

#include <QElapsedTimer>

#include <memory>

class TRunContext;
class TReportStore;

class TArchiveSession {
public:
    // The context must outlive the session.
    explicit TArchiveSession(const TRunContext &context);
    ~TArchiveSession();

    // --register NAME (the fleet gives each register its section's name).
    QString RegisterOverride;
    // The register's name in the archive: RegisterOverride, else SYSTEM.CFG
    // [Archive] Register, else the port the exchanges open.
    QString RegisterName() const;
    // The archive the settings name; throws EArchiveError for a bad URL.
    TArchiveLocation Location() const;
    // The archive, opened on first use (throws EArchiveError); opened again
    // after a failure.
    TArchive &Archive();

    // Archives one stored report: "archived", "already archived" or "not
    // archived: REASON"; never throws. An archive that could not be opened
    // is not tried again for the reports of the next minute (a server that
    // is down would hold every report of "all" up for its connect timeout):
    // they get the same reason at once.
    TStoredNote Store(TReportPage page, const QString &path, const QByteArray &bytes);
    // Makes store archive every report it stores from now on.
    void Attach(TReportStore &store);

private:
    const TRunContext &FContext;
    std::unique_ptr<TArchive> FArchive;
    QString FOpenError;              // why the last open failed
    QElapsedTimer FSinceOpenError;   // since then
};
