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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv27k-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV27K_VERSION));

    QCommandLineParser p;
    AddSimOptions(p);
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
        trading = sim::TradingOptions(QCoreApplication::arguments());
    } catch (const EAppError &e) {
        SimFail(e.Message(), 2);
    }
    const bool serve = p.isSet(QStringLiteral("pty"));
    if (!serve && (trading.empty() || !p.isSet(QStringLiteral("state"))))
        SimFail(QStringLiteral("say --pty to serve on a pseudo-terminal, or --state FILE with --sell or --close-day (see qv27k-sim --help)"), 2);

    TSimRegister reg;
    const QString statePath = p.value(QStringLiteral("state"));
    const bool save = !statePath.isEmpty() && !p.isSet(QStringLiteral("no-save"));
    if (!statePath.isEmpty()) {
        if (QFile::exists(statePath)) {
            try {
                reg.Load(statePath);
            } catch (const EAppError &e) {
                SimFail(e.Message(), 1);
            }
        } else {
            std::fprintf(stderr, "qv27k-sim: %s does not exist yet: starting with an empty register\n", qPrintable(statePath));
        }
    }
    ApplyRegisterSwitches(p, reg);

    TSimLine line(reg);
    TSimFaults &f = line.Faults;
    ApplyFaultOptions(p, f);

    QFile journal;
    OpenJournal(p, journal);
    if (journal.isOpen())
        line.SetJournal(&journal);

    const auto saveState = [&](const char *why) {
        if (!save)
            return true;
        try {
            reg.Save(statePath);
            line.Note(QStringLiteral("state saved to %1 (%2)").arg(statePath, QLatin1String(why)));
            return true;
        } catch (const EAppError &e) {
            std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(e.Message()));
            return false;
        }
    };

    // Trading from the command line, then the typed lines.
    const auto trade = [&](const sim::TTradingCommand &command) {
        try {
            const QString done = sim::RunTrading(reg, command, f.Seed);
            line.Note(done);
            std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(done));
            return true;
        } catch (const EAppError &e) {
            line.Note(e.Message());
            std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(e.Message()));
            return false;
        }
    };
    for (const sim::TTradingCommand &command : trading)
        if (!trade(command))
            return 1;
    if (!serve)
        return saveState("trading done") ? 0 : 1;

    TSimPty pty;
    if (!pty.Open())
        SimFail(pty.ErrorString(), 1);
    pty.Attach(&line);
    QObject::connect(&pty, &TSimPty::WriteFailed, &line, [&line](const QString &why) { line.Note(why); });

    // Signals reach the event loop through a socket pair.
    TSimSignals signalWatch;
    if (!signalWatch.Install())
        SimFail(QStringLiteral("cannot set up signal handling"), 1);
    int exitCode = 0;
    QObject::connect(&signalWatch, &TSimSignals::Received, &app, [&](int signo) {
        if (signo == SIGUSR1) {
            saveState("SIGUSR1");
            return;
        }
        line.Note(QStringLiteral("simulator stopped by %1").arg(signo == SIGINT ? QLatin1String("SIGINT") : QLatin1String("SIGTERM")));
        QCoreApplication::quit();
    });

    // One typed line; false after "quit".
    const auto typedLine = [&](const QString &typed) {
        if (typed == QLatin1String("save")) {
            if (!save)
                std::fprintf(stderr, "qv27k-sim: no state file to save (--state FILE, without --no-save)\n");
            else if (saveState("typed"))
                std::fprintf(stderr, "qv27k-sim: state saved to %s\n", qPrintable(statePath));
        } else if (typed == QLatin1String("quit")) {
            QCoreApplication::quit();
            return false;
        } else {
            try {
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
    TSimStdin typing(typedLine, [&line] {
        line.Note(QStringLiteral("simulator stopped: standard input closed"));
        QCoreApplication::quit();
    });
    typing.Start();

    line.Note(QStringLiteral("simulator serving on %1, listening at %2").arg(pty.DevicePath(),
              reg.HomeRate > 0 ? QStringLiteral("%1 bit/s").arg(reg.HomeRate) : QStringLiteral("any rate")));
    std::printf("%s\n", qPrintable(pty.DevicePath()));
    std::fflush(stdout);

    QCoreApplication::exec();
    if (!saveState("exit"))
        exitCode = 1;
    return exitCode;
}
