// qv27k-sim: a simulated cash register on a pseudo-terminal.

#include "base/errors.h"
#include "sim/simconsole.h"
#include "sim/simline.h"
#include "sim/simoptions.h"
#include "sim/simpty.h"
#include "sim/simregister.h"
#include "sim/simtrading.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

// Parses the options and builds one served register per --count. It then runs the command-line
// trading and either saves and exits, or serves on pseudo-terminals until a signal, "quit" or the
// end of standard input.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv27k-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV27K_VERSION));

    QCommandLineParser p;
    AddSimOptions(p);
    // SimFail never returns, so everything after a check may rely on it having passed.
    if (!p.parse(QCoreApplication::arguments()))
        SimFail(p.errorText() + QStringLiteral(" (see qv27k-sim --help)"), 2);
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(SimHelpText(), stdout);
        return 0;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::printf("qv27k-sim %s\n", QV27K_VERSION);
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        SimFail(QStringLiteral("unexpected argument \"%1\" (see qv27k-sim --help)").arg(p.positionalArguments().first()), 2);
    std::vector<sim::TTradingCommand> trading;
    try {
        // Trading commands are read from the full argument list. An error there is a wrong option
        // and exits with status 2.
        trading = sim::TradingOptions(QCoreApplication::arguments());
    } catch (const EAppError &e) {
        SimFail(e.Message(), 2);
    }
    const bool serve = p.isSet(QStringLiteral("pty"));
    // Without --pty, a run needs both a trading command and a state file to keep its result.
    // "--state s.json --sell 5" passes; "--state s.json" alone exits with 2.
    if (!serve && (trading.empty() || !p.isSet(QStringLiteral("state"))))
        SimFail(QStringLiteral("say --pty to serve on a pseudo-terminal, or --state FILE with --sell or --close-day (see qv27k-sim --help)"), 2);

    const TSimShopOptions shop = ShopOptions(p);
    if (!serve && shop.Count > 1)
        SimFail(QStringLiteral("--count serves several registers: say --pty (see qv27k-sim --help)"), 2);
    const QString statePath = p.value(QStringLiteral("state"));
    // When false, saveState reports success without writing: either no --state was given or
    // --no-save was.
    const bool save = !statePath.isEmpty() && !p.isSet(QStringLiteral("no-save"));

    // One register a pseudo-terminal, each with its own state, state file
    // and journal.
    struct TServed {
        // Line keeps a reference to Reg and a pointer to Journal. Members are destroyed in reverse
        // order, Pty then Line then Journal and Reg, so Line never outlives what it points at.
        TSimRegister Reg;
        QString StatePath, JournalPath;
        QFile Journal;
        std::unique_ptr<TSimLine> Line;
        TSimPty Pty;
    };
    // Each unit is heap-allocated, so Reg keeps its address while the vector grows.
    std::vector<std::unique_ptr<TServed>> served;
    for (int k = 1; k <= shop.Count; ++k) {
        auto unit = std::make_unique<TServed>();
        TSimRegister &reg = unit->Reg;
        // One register uses the path as given. A shop gets "-K" before the suffix (shop.json, K 2
        // becomes shop-2.json), and an empty path stays empty.
        unit->StatePath = ShopFileName(statePath, k, shop.Count);
        if (!unit->StatePath.isEmpty()) {
            // A missing file is not an error: the register starts empty and the file is created at
            // the first save. An unreadable one exits with 1.
            if (QFile::exists(unit->StatePath)) {
                try {
                    reg.Load(unit->StatePath);
                } catch (const EAppError &e) {
                    SimFail(e.Message(), 1);
                }
            } else {
                std::fprintf(stderr, "qv27k-sim: %s does not exist yet: starting with an empty register\n",
                             qPrintable(unit->StatePath));
            }
        }
        // Applied after Load, so command-line switches override the loaded state.
        ApplyRegisterSwitches(p, reg);
        unit->Line = std::make_unique<TSimLine>(reg);
        ApplyFaultOptions(p, unit->Line->Faults);
        // SilentRegister is 0 when not given, and k starts at 1, so then no register matches.
        if (k == shop.SilentRegister)
            unit->Line->Faults.Silent = true;
        // Only register K keeps the --ignore-hellos count. With --count 3 and K = 2, registers 1
        // and 3 answer hellos at once.
        if (shop.IgnoreHellosRegister > 0 && k != shop.IgnoreHellosRegister)
            unit->Line->Faults.IgnoreHellos = 0;
        const QString journalPath = p.value(QStringLiteral("journal"));
        // "-" goes unchanged to every register, so all of them journal to standard error. A file
        // name gets the register's "-K" suffix.
        OpenJournal(journalPath == QLatin1String("-") ? journalPath : ShopFileName(journalPath, k, shop.Count),
                    unit->Journal);
        // OpenJournal exits on failure, so a closed journal here only means no --journal was
        // given.
        if (unit->Journal.isOpen())
            unit->Line->SetJournal(&unit->Journal);
        served.push_back(std::move(unit));
    }

    // Every register is tried even after one fails, so one unwritable file does not stop the
    // others being saved. The result is false if any save failed.
    const auto saveState = [&](const char *why) {
        if (!save)
            return true;
        bool ok = true;
        for (const auto &unit : served) {
            try {
                unit->Reg.Save(unit->StatePath);
                unit->Line->Note(QStringLiteral("state saved to %1 (%2)").arg(unit->StatePath, QLatin1String(why)));
            } catch (const EAppError &e) {
                std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(e.Message()));
                ok = false;
            }
        }
        return ok;
    };

    // Trading from the command line, then the typed lines: on every register.
    const auto trade = [&](const sim::TTradingCommand &command) {
        bool ok = true;
        for (const auto &unit : served) {
            try {
                // Each register trades with its own line's seed. A failure is noted in that
                // register's journal and on standard error, and the other registers still trade.
                const QString done = sim::RunTrading(unit->Reg, command, unit->Line->Faults.Seed);
                unit->Line->Note(done);
                std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(done));
            } catch (const EAppError &e) {
                unit->Line->Note(e.Message());
                std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(e.Message()));
                ok = false;
            }
        }
        return ok;
    };
    // The first failing command ends the run with 1, before any state is saved or pseudo-terminal
    // opened.
    for (const sim::TTradingCommand &command : trading)
        if (!trade(command))
            return 1;
    if (!serve)
        return saveState("trading done") ? 0 : 1;

    QStringList devices;
    for (const auto &unit : served) {
        TSimPty &pty = unit->Pty;
        // An unopened pseudo-terminal exits with 1 at once.
        if (!pty.Open())
            SimFail(pty.ErrorString(), 1);
        TSimLine *line = unit->Line.get();
        pty.Attach(line);
        // A failed write to the host goes to that register's journal. The line is the receiver, so
        // the connection ends with it.
        QObject::connect(&pty, &TSimPty::WriteFailed, line, [line](const QString &why) { line->Note(why); });
        devices << pty.DevicePath();
    }
    // Written once all pseudo-terminals are open, since it needs their paths, and before those
    // paths are printed.
    if (!shop.FleetFile.isEmpty()) {
        try {
            WriteShopFleetFile(shop.FleetFile, devices);
        } catch (const EAppError &e) {
            SimFail(e.Message(), 1);
        }
    }

    // Signals reach the event loop through a socket pair.
    TSimSignals signalWatch;
    if (!signalWatch.Install())
        SimFail(QStringLiteral("cannot set up signal handling"), 1);
    int exitCode = 0;
    // Install hooks only SIGINT, SIGTERM and SIGUSR1. SIGUSR1 saves and keeps serving; the other
    // two quit the loop, and the final save follows exec.
    QObject::connect(&signalWatch, &TSimSignals::Received, &app, [&](int signo) {
        if (signo == SIGUSR1) {
            saveState("SIGUSR1");
            return;
        }
        for (const auto &unit : served)
            unit->Line->Note(QStringLiteral("simulator stopped by %1").arg(signo == SIGINT ? QLatin1String("SIGINT") : QLatin1String("SIGTERM")));
        QCoreApplication::quit();
    });

    // One typed line; false after "quit".
    const auto typedLine = [&](const QString &typed) {
        // Only register 1's path is printed; " ..." marks a shop.
        if (typed == QLatin1String("save")) {
            if (!save)
                std::fprintf(stderr, "qv27k-sim: no state file to save (--state FILE, without --no-save)\n");
            else if (saveState("typed"))
                std::fprintf(stderr, "qv27k-sim: state saved to %s\n", qPrintable(ShopFileName(statePath, 1, shop.Count)
                             + (shop.Count > 1 ? QStringLiteral(" ...") : QString())));
        } else if (typed == QLatin1String("quit")) {
            QCoreApplication::quit();
            // False tells TSimStdin to stop reading further lines.
            return false;
        } else {
            try {
                // Parse errors are printed and serving goes on. Unlike command-line trading, a
                // failed trade does not end the run. An empty line is ignored.
                if (const auto command = sim::ParseTradingLine(typed))
                    trade(*command);
                else if (!typed.isEmpty())
                    std::fprintf(stderr, "qv27k-sim: type \"save\", \"quit\", \"sell N\" or \"close-day\"\n");
            } catch (const EAppError &e) {
                std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(e.Message()));
            }
        }
        return true;
    };
    // The end of standard input ends serving as a signal does. When Start finds nothing to watch,
    // only a signal, or "quit" never typed, ends the run, so only a signal does.
    TSimStdin typing(typedLine, [&served] {
        for (const auto &unit : served)
            unit->Line->Note(QStringLiteral("simulator stopped: standard input closed"));
        QCoreApplication::quit();
    });
    typing.Start();

    for (const auto &unit : served) {
        // A HomeRate of 0 means the register listens at any rate.
        const int rate = unit->Reg.HomeRate;
        unit->Line->Note(QStringLiteral("simulator serving on %1, listening at %2").arg(unit->Pty.DevicePath(),
                         rate > 0 ? QStringLiteral("%1 bit/s").arg(rate) : QStringLiteral("any rate")));
        std::printf("%s\n", qPrintable(unit->Pty.DevicePath()));
    }
    // Device paths are printed one a line and flushed, so a script reading standard output gets
    // them before serving starts.
    std::fflush(stdout);

    QCoreApplication::exec();
    // Every register is saved after the loop, whatever ended it; a failed save turns the exit
    // status into 1.
    if (!saveState("exit"))
        exitCode = 1;
    return exitCode;
}
