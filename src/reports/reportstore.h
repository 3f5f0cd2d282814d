#pragma once
// The report store: the program's work folders, the names of report files
// and the six report catalogues.
//
// Folders below the program folder: "Data" (the catalogues), "duFile" (the
// report files, one folder a day named yyyymmdd) and "Temp". A report file
// is written once and never changed, moved or deleted by the program.

#include "reports/reportcatalog.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TRunContext;

// The clock of the file names: the time now, and a wait of some
// milliseconds. The default reads the system clock and waits in a local
// event loop (the window stays alive, nothing spins); tests pass a clock
// whose wait moves its own time on.
struct TReportClock {
    std::function<QDateTime()> Now;
    std::function<void(int ms)> Wait;
    static TReportClock System();
};

// The six catalogues, in the order "Upload all report" opens them.
enum TCatalogId { ciXPLURpt, ciDepRpt, ciRecyRpt, ciXRpt, ciClerkRpt, ciDrawerRpt };
constexpr int CatalogCount = 6;

// "XPLURPT", "DEPRPT", "RECYRPT", "XRPT", "CLERKRPT", "DRAWERRPT".
QString CatalogName(TCatalogId id);
// "XPLURpt.txt" ...
QString CatalogFileName(TCatalogId id);
// The catalogue of a name, compared without regard to case; false for none.
bool FindCatalog(const QString &name, TCatalogId &id);

// What became of a fetched report beyond its file and catalogue row (the
// report archive's word), told with the fetch's result.
struct TStoredNote {
    bool Ok = true;
    QString Text;  // empty: nothing to tell
};
// Called after a fetched report's file and catalogue row are written, with
// the catalogue, the file and its bytes; it must not throw.
using TStoredHook = std::function<TStoredNote(TCatalogId catalog, const QString &path, const QByteArray &bytes)>;

class TReportStore {
public:
    explicit TReportStore(const QString &programDir, TReportClock clock = TReportClock::System());
    // In the context's program folder, read whenever a path is made (the
    // context must outlive the store).
    explicit TReportStore(const TRunContext &context, TReportClock clock = TReportClock::System());
    ~TReportStore();

    // The folders, each ending with '/'.
    QString ProgramFolder() const;
    QString DataFolder() const;
    QString ReportFolder() const;
    QString TempFolder() const;
    // The code page of the catalogues and the separator of the reports'
    // numbers: the context's, or the defaults for a store made on a folder.
    const TTextCodec &Codec() const;

    // Creates "Data", "duFile" and "Temp" where missing; true when all three
    // exist. A folder that cannot be made is passed over quietly (saving a
    // catalogue then names the error).
    bool CreateWorkFolders();
    // The same, but a folder that cannot be made ends it: throws EFileError
    // with ReportFolderError's message (logged under qv27k.reports).
    void MakeWorkFolders();

    // The full path (native separators) of a new report file for the
    // prefix: DAYFOLDER/PREFIX_yymmdd_hhmmss.hex, the time stamp at least one
    // second after the call, never a name given before or an existing file.
    // The day folder is that of the moment of the call. Throws EFileError
    // with ReportFolderError's message when the day folder cannot be made.
    QString MakeReportFileName(const QString &prefix);

    // The catalogue of that id, opened (loaded) on first use. The messages
    // about an unreadable first line and skipped lines are given to tell
    // once, when the file is loaded.
    TReportCatalog &OpenReportCatalog(TCatalogId id, const std::function<void(const QString &)> &tell = {});
    // By name (case-blind); a name that is none of the six does nothing.
    void OpenReportCatalog(const QString &name, const std::function<void(const QString &)> &tell = {});
    // Writes an open catalogue's file (throws EFileError); closed ones and
    // unknown names write nothing.
    void SaveReportCatalog(TCatalogId id);
    void SaveReportCatalog(const QString &name);
    // The catalogue object (open or not).
    TReportCatalog &Catalog(TCatalogId id);

    // What runs after each fetched report is stored (none by default).
    void SetStoredHook(TStoredHook hook) { FStoredHook = std::move(hook); }
    const TStoredHook &StoredHook() const { return FStoredHook; }

private:
    QString FProgramDir;
    const TRunContext *FContext = nullptr;
    TTextCodec FCodec;
    TReportClock FClock;
    QString FLastName;
    std::array<std::unique_ptr<TReportCatalog>, CatalogCount> FCatalogs;
    TStoredHook FStoredHook;
};

// The message of a report folder that cannot be made: "Cannot create report
// directory." on the first line, then the folder and the system's reason.
QString ReportFolderError(const QString &folder, const QString &reason);

// Creates the work folders below programDir (ending with a separator or
// not); the manager calls it at start, the command line before its report
// commands. Returns whether all exist.
bool CreateWorkFolders(const QString &programDir);
