/*
 * Opens the archive lazily through Archive(), names the register and turns each stored report into
 * an archived, already-archived or not-archived note. Attach hands Store to the report store's
 * hook, so every stored page passes through it. After a failed open, Store answers with the
 * remembered reason for a minute instead of reconnecting. Any archive error drops the connection,
 * so the next report opens it anew.
 */
#include "archive/archivesession.h"

#include "base/runcontext.h"
#include "base/tracing.h"
#include "reports/reportpagetexts.h"
#include "reports/reportstore.h"

#include <QDateTime>

TArchiveSession::TArchiveSession(const TRunContext &context) : FContext(context) {}

TArchiveSession::~TArchiveSession() = default;

QString TArchiveSession::RegisterName() const
{
    // Whitespace alone in the override counts as no override; otherwise its trimmed text wins over
    // the settings and the port.
    if (!RegisterOverride.trimmed().isEmpty())
        return RegisterOverride.trimmed();
    const QString configured = ReadArchiveSettings(FContext).Register;
    return configured.isEmpty() ? FContext.ExchangePortName() : configured;
}

TArchiveLocation TArchiveSession::Location() const
{
    return ParseArchiveUrl(ReadArchiveSettings(FContext).Url, FContext.ProgramDir());
}

TArchive &TArchiveSession::Archive()
{
    if (!FArchive)
        FArchive = std::make_unique<TArchive>(Location());
    return *FArchive;
}

namespace {

constexpr qint64 RetryOpenAfterMs = 60000;

}  // namespace

TStoredNote TArchiveSession::Store(TReportPage page, const QString &path, const QByteArray &bytes)
{
    // Only a failed open starts FSinceOpenError, so this shortcut applies only while no archive is
    // open. Example: after a failure at t=0, a report at t=30 s gets the stored reason at once,
    // and one at t=60 s tries to open again, because elapsed is no longer below 60000.
    if (!FArchive && !FOpenError.isEmpty() && FSinceOpenError.isValid()
        && FSinceOpenError.elapsed() < RetryOpenAfterMs)
        return {false, ReportPageTexts.NotArchived.arg(FOpenError)};
    try {
        if (!FArchive) {
            try {
                Archive();
                FOpenError.clear();
            } catch (const EArchiveError &e) {
                // The reason and the timer are set before rethrowing, so the outer catch turns the
                // failure into the note and the next reports within the minute reuse it.
                FOpenError = e.Message();
                FSinceOpenError.start();
                throw;
            }
        }
        // Add's result picks the note: false means the report was already in the archive.
        const bool added = Archive().Add({RegisterName(), page, path, bytes, QDateTime::currentDateTime()}, FContext.Codec);
        return {true, added ? ReportPageTexts.Archived : ReportPageTexts.AlreadyArchived};
    } catch (const EAppError &e) {
        qCWarning(lcReports) << "report not archived:" << e.Message();
        // a connection that failed is made again for the next report
        if (dynamic_cast<const EArchiveError *>(&e))
            FArchive.reset();
        return {false, ReportPageTexts.NotArchived.arg(e.Message())};
    }
}

void TArchiveSession::Attach(TReportStore &store)
{
    store.SetStoredHook([this](TCatalogId catalog, const QString &path, const QByteArray &bytes) {
        // The catalogue id is passed on as the report page's number.
        return Store(TReportPage(int(catalog)), path, bytes);
    });
}
