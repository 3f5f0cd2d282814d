/*
 * Runs one CLI command on every register of a fleet file through a TFleetRunner and reports on it.
 * RunFleet reads the fleet file and turns its errors into usage errors. It then builds the runner
 * from this executable's path, the child options and the command, and passes it to RunFleetRunner.
 * RunFleetRunner connects the runner's StepShown and RegisterEnded signals to a TFleetConsole for
 * progress on stderr, and sends Ctrl+C to runner.Cancel until the run ends. Afterwards RunFleet
 * prints the summary table from the runner's outcomes. The console and the table both read the
 * runner's registers and outcomes by the same index.
 */
#include "cli/fleetcommand.h"

#include "cli/cli.h"
#include "cli/consoleprogress.h"
#include "transfer/fleetrunner.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

// The progress of the registers on stderr: on a terminal one line a
// register, rewritten in place; otherwise a line a step, with the
// register's name in front.
class TFleetConsole {
public:
    TFleetConsole(const TFleetRunner &runner, bool terminal) : FRunner(runner), FTerminal(terminal)
    {
        // The widest register name sets the label width. With names "a" and "shop12" the width is
        // 6, so every label is padded to 8 characters and the states line up.
        for (const TFleetRegister &r : runner.Registers())
            FWidth = std::max(FWidth, int(r.Name.size()));
        if (FTerminal)
            Draw(false);
    }
    void StepShown(int i, const QString &text)
    {
        if (FTerminal)
            Draw(true);
        else
            Print(Label(i) + text);
    }
    void Ended(int i)
    {
        const TFleetOutcome &o = FRunner.Outcomes().at(i);
        if (FTerminal)
            Draw(true);
        else if (o.Ok || o.Step != o.Result)
            Print(Label(i) + (o.Ok ? QStringLiteral("OK") : o.Result));
    }

private:
    QString Label(int i) const
    {
        return (FRunner.Registers().at(i).Name + QLatin1Char(':')).leftJustified(FWidth + 2);
    }
    static void Print(const QString &line)
    {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    void Draw(bool again)
    {
        const QList<TFleetOutcome> &outcomes = FRunner.Outcomes();
        QByteArray text;
        // ESC[nA moves the cursor up one line per outcome, back to the first register's line; with
        // 3 registers it is ESC[3A. This works because the loop below writes exactly one line per
        // outcome.
        if (again)
            text += "\x1b[" + QByteArray::number(outcomes.size()) + 'A';
        for (int i = 0; i < outcomes.size(); ++i) {
            const TFleetOutcome &o = outcomes.at(i);
            const QString state = o.Ended ? o.Result + QStringLiteral(" (%1)").arg(FleetTimeText(o.Milliseconds))
                                          : (o.Step.isEmpty() ? QStringLiteral("starting") : o.Step);
            // The \r and ESC[K clear the old line first, so a shorter state leaves no tail of a
            // longer one.
            text += "\r\x1b[K" + (Label(i) + state).toLocal8Bit() + '\n';
        }
        std::fputs(text.constData(), stderr);
        std::fflush(stderr);
    }

    const TFleetRunner &FRunner;
    bool FTerminal;
    int FWidth = 0;
};

// The summary: register, result, time, file.
QString SummaryTable(const QList<TFleetOutcome> &outcomes)
{
    QList<QStringList> rows{{QStringLiteral("Register"), QStringLiteral("Result"), QStringLiteral("Time"),
                             QStringLiteral("File")}};
    for (const TFleetOutcome &o : outcomes)
        rows << QStringList{o.Name, o.Result, FleetTimeText(o.Milliseconds), o.File};
    // Each column is as wide as its longest cell, the header row included.
    QList<int> widths(4, 0);
    for (const QStringList &row : std::as_const(rows))
        for (int c = 0; c < 4; ++c)
            widths[c] = std::max(widths[c], int(row.at(c).size()));
    QString text;
    for (const QStringList &row : std::as_const(rows)) {
        QString line;
        for (int c = 0; c < 4; ++c)
            line += c == 2 ? row.at(c).rightJustified(widths[c]) + QStringLiteral("  ")
                           : row.at(c).leftJustified(c == 3 ? 0 : widths[c] + 2);
        // Trimming drops the trailing padding, for example when a row's File cell is empty.
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

int RunFleet(TCli &cli, const QString &fleetFile, const QStringList &options, const QStringList &command, int jobs)
{
    QList<TFleetRegister> registers;
    try {
        registers = ReadFleetFile(fleetFile, cli.Context());
    } catch (const EFleetFileError &e) {
        // Fleet file errors become usage errors, so main reports them with the usage status.
        throw ECliUsage(e.Message());
    }
    // On a terminal each register's line shows its bar too.
    const bool terminal = TConsoleProgress::IsTerminal(stderr);
    TFleetRunner runner(registers, QCoreApplication::applicationFilePath(),
                        terminal ? options + QStringList(FleetProgressBarOption) : options, command);
    runner.SetJobs(jobs);
    const bool ok = RunFleetRunner(cli, runner, FleetDeadlineMs);
    cli.Out() << SummaryTable(runner.Outcomes());
    cli.Out().flush();
    return ok ? ceOk : ceFailed;
}

bool RunFleetRunner(TCli &cli, TFleetRunner &runner, int deadlineMs)
{
    TFleetConsole console(runner, TConsoleProgress::IsTerminal(stderr));
    QObject::connect(&runner, &TFleetRunner::StepShown, [&console](int i, const QString &text) {
        console.StepShown(i, text);
    });
    QObject::connect(&runner, &TFleetRunner::RegisterEnded, [&console](int i) { console.Ended(i); });
    // Ctrl+C and SIGTERM end every register's command.
    cli.Progress().SetCancelHandler([&runner] { runner.Cancel(); });
    const bool ok = runner.Run(deadlineMs);
    // The cancel handler is cleared and the connections are removed before returning. The lambdas
    // capture the runner and this function's local console by reference, and must not be called
    // after the function returns.
    cli.Progress().SetCancelHandler({});
    QObject::disconnect(&runner, nullptr, nullptr, nullptr);
    return ok;
}
