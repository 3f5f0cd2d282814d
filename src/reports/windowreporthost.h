#pragma once
// The report pages' way to a main window: its message boxes, its link and
// progress dialog (through the window's command host), the print dialog and
// the report store of the run's program folder.

#include "reports/reportform.h"
#include "reports/reportstore.h"

#include <functional>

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

    // What the window does with a recycling report's entries (none: nothing).
    std::function<void(const TRecyTable &table)> OnRecyclingReport;

private:
    const TCommandHost &FCommands;
    TReportStore FStore;
};
