/*
 * Places the program's report files. TReportStore derives the Data, duFile and Temp folders from
 * the program folder, given directly or read from a TRunContext on each call, and makes them on
 * demand. MakeReportFileName names each fetched report after the second it is made, waiting on
 * TReportClock until a name is free. Catalog creates and caches one TReportCatalog per id, and
 * OpenReportCatalog opens it once and passes its read problems to a callback.
 */
#include "reports/reportstore.h"

#include "base/errors.h"
#include "base/runcontext.h"
#include "base/tracing.h"
#include "reports/reportpagetexts.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace {

struct TCatalogEntry {
    const char *Name;
    const char *File;
};

// Indexed by TCatalogId, so the entries must keep that enum's order. Name is what FindCatalog
// matches, and File is the catalog's file in the Data folder.
const TCatalogEntry Catalogs[CatalogCount] = {
    {"XPLURPT", "XPLURpt.txt"}, {"DEPRPT", "DepRpt.txt"},     {"RECYRPT", "RecyRpt.txt"},
    {"XRPT", "XRpt.txt"},       {"CLERKRPT", "ClerkRpt.txt"}, {"DRAWERRPT", "DrawerRpt.txt"},
};

// A name that no call has given may still be found existing (an earlier run
// whose clock was set back): so many seconds are tried before giving up.
constexpr int MaxNameSeconds = 10;

// Gives forward slashes and one trailing '/', so that names can be appended: "data\reports"
// becomes "data/reports/".
QString WithSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Makes the folder and those above it where missing. False, with the
// system's reason, when it is not a folder afterwards.
bool MakeFolder(const QString &path, QString *reason = nullptr)
{
    // An existing folder is accepted at once.
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    std::error_code error;
    std::filesystem::create_directories(info.filesystemAbsoluteFilePath(), error);
    // Success is judged by checking again, not by the error code, so a folder that exists by the
    // time of the check counts as made.
    if (QFileInfo(path).isDir())
        return true;
    if (reason) {
        // a file where a folder should be is refused without an error code
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        *reason = QString::fromLocal8Bit(error.message());
    }
    return false;
}

// Throws the error of a folder that cannot be made, logged first.
[[noreturn]] void FolderFailed(const QString &folder, const QString &reason)
{
    // The message is built by ReportFolderError, so the log and the exception carry the same text.
    const QString text = ReportFolderError(folder, reason);
    qCWarning(lcReports).noquote() << text;
    throw EFileError(text);
}

}  // namespace

TReportClock TReportClock::System()
{
    return TReportClock{[] { return QDateTime::currentDateTime(); },
                        [](int ms) {
                            // A local loop with a timer: no spinning, the
                            // window keeps painting, and the wait ends at
                            // its deadline whatever else happens.
                            QEventLoop loop;
                            // A wait of 0 ms or less still waits 1 ms. User input stays queued
                            // until the loop ends, so a click cannot start another action in the
                            // meantime.
                            QTimer::singleShot(qMax(ms, 1), Qt::PreciseTimer, &loop, &QEventLoop::quit);
                            loop.exec(QEventLoop::ExcludeUserInputEvents);
                        }};
}

// The id is used as an index without a range check.
QString CatalogName(TCatalogId id) { return QString::fromLatin1(Catalogs[id].Name); }

QString CatalogFileName(TCatalogId id) { return QString::fromLatin1(Catalogs[id].File); }

bool FindCatalog(const QString &name, TCatalogId &id)
{
    // The match ignores case, so "xrpt" finds XRPT; id is left unchanged when nothing matches.
    for (int i = 0; i < CatalogCount; ++i)
        if (name.compare(QLatin1String(Catalogs[i].Name), Qt::CaseInsensitive) == 0) {
            id = TCatalogId(i);
            return true;
        }
    return false;
}

TReportStore::TReportStore(const QString &programDir, TReportClock clock)
    : FProgramDir(WithSlash(programDir)), FClock(std::move(clock))
{
}

// With a context, the folder and codec are read from it on every call, so a change there reaches
// the store; FProgramDir stays empty.
TReportStore::TReportStore(const TRunContext &context, TReportClock clock) : FContext(&context), FClock(std::move(clock)) {}

TReportStore::~TReportStore() = default;

QString TReportStore::ProgramFolder() const { return FContext ? FContext->ProgramDir() : FProgramDir; }

const TTextCodec &TReportStore::Codec() const { return FContext ? FContext->Codec : FCodec; }
QString TReportStore::DataFolder() const { return ProgramFolder() + QStringLiteral("Data/"); }
QString TReportStore::ReportFolder() const { return ProgramFolder() + QStringLiteral("duFile/"); }
QString TReportStore::TempFolder() const { return ProgramFolder() + QStringLiteral("Temp/"); }

bool TReportStore::CreateWorkFolders()
{
    bool all = true;
    for (const QString &folder : {DataFolder(), ReportFolder(), TempFolder()})
        all = MakeFolder(folder) && all;
    return all;
}

void TReportStore::MakeWorkFolders()
{
    // Stops at the first folder that cannot be made and throws its error.
    for (const QString &folder : {DataFolder(), ReportFolder(), TempFolder()}) {
        QString reason;
        if (!MakeFolder(folder, &reason))
            FolderFailed(folder, reason);
    }
}

QString TReportStore::MakeReportFileName(const QString &prefix)
{
    const QDateTime start = FClock.Now();
    const QString day = ReportFolder() + start.date().toString(QStringLiteral("yyyyMMdd"));
    QString reason;
    if (!MakeFolder(day, &reason))
        FolderFailed(day, reason);
    const auto nameAt = [&](const QDateTime &t) {
        return day + QLatin1Char('/') + prefix + t.toString(QStringLiteral("_yyMMdd_HHmmss")) + QStringLiteral(".hex");
    };
    const QString first = nameAt(start);
    QString name = first;
    // The name of the start second is never taken. Each pass waits for the next second, e.g. 750
    // ms when 250 ms of the second have passed, and takes that second's name. It keeps looking
    // when the name equals the first one, the last one returned, or an existing file. After more
    // than MaxNameSeconds since the start it gives up.
    for (;;) {
        if (start.secsTo(FClock.Now()) > MaxNameSeconds)
            throw EFileError(ReportPageTexts.NoFreeName.arg(QDir::toNativeSeparators(day)));
        // Wait for the next second on the clock, then take its name.
        const int ms = 1000 - FClock.Now().time().msec();
        FClock.Wait(ms);
        name = nameAt(FClock.Now());
        if (name != first && name != FLastName && !QFileInfo::exists(name))
            break;
    }
    // Kept in '/' form, the form in which the loop compares names.
    FLastName = name;
    return QDir::toNativeSeparators(name);
}

TReportCatalog &TReportStore::Catalog(TCatalogId id)
{
    auto &slot = FCatalogs[id];
    const QString path = DataFolder() + CatalogFileName(id);
    // A closed catalog whose path no longer matches the Data folder, e.g. after the program folder
    // changed, is replaced. An open catalog is kept whatever its path.
    if (!slot || (!slot->IsOpen() && slot->Path() != path))
        slot = std::make_unique<TReportCatalog>(CatalogName(id), path, ProgramFolder(), Codec());
    return *slot;
}

TReportCatalog &TReportStore::OpenReportCatalog(TCatalogId id, const std::function<void(const QString &)> &tell)
{
    TReportCatalog &catalog = Catalog(id);
    // The messages reach tell only on the call that opens the catalog; later calls hear nothing.
    if (!catalog.IsOpen()) {
        catalog.Open();
        if (tell && catalog.HeaderUnreadable())
            tell(catalog.HeaderMessage());
        if (tell && !catalog.SkippedLines().isEmpty())
            tell(catalog.SkippedMessage());
    }
    return catalog;
}

void TReportStore::OpenReportCatalog(const QString &name, const std::function<void(const QString &)> &tell)
{
    TCatalogId id;
    // An unknown name is ignored without an error, as it is in SaveReportCatalog.
    if (FindCatalog(name, id))
        OpenReportCatalog(id, tell);
}

void TReportStore::SaveReportCatalog(TCatalogId id) { Catalog(id).Save(); }

void TReportStore::SaveReportCatalog(const QString &name)
{
    TCatalogId id;
    if (FindCatalog(name, id))
        SaveReportCatalog(id);
}

QString ReportFolderError(const QString &folder, const QString &reason)
{
    // The message is in English and is not taken from the language file's texts.
    return QStringLiteral("Cannot create report directory.\n%1: %2").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), reason);
}

// The store exists for this call only, so it keeps no catalogs and no last name for later calls.
bool CreateWorkFolders(const QString &programDir) { return TReportStore(programDir).CreateWorkFolders(); }
