#pragma once
// The report pages' way to a main window: its message boxes, its link and
// progress dialog (through the window's command host), the print dialog and
// the report store of the run's program folder.

#include "reports/reportform.h"
#include "reports/reportstore.h"

#include <functional>
#include <optional>

class TRunContext;
struct TCommandHost;

class TWindowReportHost : public TReportHost {
public:
    // The store is made in the context's program folder; the command host
    // and the context must outlive the host.
    TWindowReportHost(const TCommandHost &commands, const TRunContext &context);

    void RunCommand(const std::function<void()> &command) override;
    void Information(const QString &text, const QString &caption) override;
    void Warning(const QString &text) override;
    void Error(const QString &text) override;
    bool Confirm(const QString &text, const QString &caption) override;
    bool ChoosePrinter(QPrinter &printer) override;
    TFetchResult Upload(TReportPage page) override;
    TReportStore &Store() override { return FStore; }
    void ShowResult(const QString &text) override;
    void RecyclingReportRead(const TRecyTable &table) override;
    // Sum from archive: the range dialog (starting at the range chosen last
    // in this run, else last month) and the window's archive.
    bool HasArchive() const override { return bool(OnSumArchive); }
    std::optional<TArchiveQuery> ChooseArchiveRange() override;
    TArchiveSums SumArchive(const TArchiveQuery &query) override;

    // What the window does with a recycling report's entries (none: nothing).
    std::function<void(const TRecyTable &table)> OnRecyclingReport;
    // The archive's sums over a range (none: the pages offer no Sum from
    // archive); may throw EAppError.
    std::function<TArchiveSums(const TArchiveQuery &query)> OnSumArchive;
    // The range Sum from archive was last given in this run.
    std::optional<TArchiveQuery> LastArchiveQuery;

private:
    const TCommandHost &FCommands;
    TReportStore FStore;
};
