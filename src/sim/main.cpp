// qv27k-sim: a simulated cash register on a pseudo-terminal.

#include "base/errors.h"
#include "sim/simline.h"
#include "sim/simpty.h"
#include "sim/simregister.h"
#include "sim/simtrading.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kHelp = R"(qv27k-sim - a simulated cash register for the QV27K PLU manager

It plays the register's side of the RS-232 line on a pseudo-terminal, so the
manager (or the qv27k command line) can be tried, tested and demonstrated
without a register. It answers every command the manager sends: hello and
goodbye, status block, PLU, department and recycling reads and writes, the
parameter block, ROM and RAM memory pages (the daily report block is RAM page
25) and program download. On request it misbehaves the way real lines do.

Usage: qv27k-sim --pty [OPTIONS]
       qv27k-sim --state FILE (--sell N | --close-day)...

  --pty               Open a pseudo-terminal and serve on it. The first line
                      printed on standard output is its device path, e.g.
                      /dev/pts/5. The simulator runs until Ctrl+C (SIGINT),
                      SIGTERM, or until its standard input is closed when that
                      is a terminal or a pipe (Ctrl+D); lines typed on it:
                      "save" writes the state file, "quit" ends, "sell N"
                      and "close-day" trade (below).
  --state FILE        The register's memory as JSON: loaded at start, saved on
                      exit and on SIGUSR1 (kill -USR1 PID). A file that does
                      not exist yet starts an empty register and is created.
  --no-save           Load the state file but never write it.
  --journal FILE      Append one line per frame and per ignored byte run:
                      time, direction (host>ECR, ECR>host), rate, command,
                      address and what the register made of it. "-" writes
                      the journal to standard error.
  --rate RATE         The rate the register listens at between sessions:
                      9600 (default), 19200, 38400, 57600, 115200, or "any".
                      After a hello it listens at the rate the hello asks for,
                      after the goodbye at this rate again. Bytes sent at
                      another rate are garbage to it and are ignored, as on a
                      real line. The rate the manager set is read back from
                      the pseudo-terminal's settings; where that cannot be
                      read, frames are taken at any rate.

Register switches (they override the state file and are saved with it):
  --stock             Stock mode: PLU records carry a stock field.
  --changes-pending   The register waits for its changes report to be printed,
                      so the manager refuses downloads.
  --reports-not-cleared
                      The day's reports are not cleared, so the manager
                      refuses downloads.

Faults (counted from the start; N = how many):
  --refuse-hellos N   Refuse (answer 55) the first N hellos.
  --refuse-writes N   Refuse the first N block writes (parameters, PLUs,
                      departments, recycling, program frames).
  --drop N            Leave the first N frames unanswered.
  --silent            Never answer: a dead or unplugged register.
  --bad-checksum N    Send the first N answer frames with a wrong checksum.
  --wrong-header N    Answer the first N reads with another address, which the
                      manager must not accept.
  --noise N           Send N random bytes of line noise before every answer.
  --seed N            Seed of the noise and of the receipts rung up (default
                      1), for repeatable runs.
  --line-time RATE    Emulate the wire: every answer arrives as late as the
                      request and the answer would take at RATE bit/s,
                      10 bits a byte (302 + 301 bytes for a block read).
                      "auto" takes the rate the manager set for each request
                      (no delay where that rate cannot be read).

Trading day (the options run in the order given, before serving; without
--pty the state file is saved after them and the simulator ends):
  --sell N            Ring up N random receipts (1-9999) on the PLUs that have
                      a name, a price and a department with a VAT rate in use.
                      Each sale counts everywhere at once: PLU and department
                      quantity and total (and stock in stock mode), deposit
                      packages sold and returned, and in the daily block net
                      sales, the VAT group total of the department's VAT index
                      (A-H groups 1-8, I group 0), the cashier's count and
                      amount, the cash in drawer (sales and deposits sold,
                      less deposits returned), receipt and fiscal receipt
                      counts. A PLU with flag 1 is sold by weight (kg).
                      The receipts follow from --seed, the report number and
                      the receipt number: the same seed gives the same day.
  --close-day         End of day: report number + 1, report date + 1 day
                      (today's date when the register has none), the day's
                      counters cleared (PLU, department and deposit counters,
                      the daily block), reports cleared.

  --help              This text.
  --version           The simulator's version.

State file (JSON; tools/sample-state.json is an example):
  "listenRate"   as --rate (0 = any)
  "status"       decimals, reportState (0 = reports cleared), statusWord,
                 vatRates (the 8 rates other than the tax-free one, in %;
                 99.99 = not in use), taxFreeIndex (1-9), taxChangeCount
                 (8 counters), changesReportPending, stockMode, reportDate
                 ("2026-12-11"), reportTime ("21:30:00"), reportNo,
                 footerLetter (1 = A)
  "plu"          [{"no": 1, "name": "BREAD", "department": 1, "price": 2.50,
                   "barcode": 5901234123457, "flag": 0, "stock": 0,
                   "quantity": 12, "total": 30.00}, ...]  (PLUs 1-3000)
  "departments"  no (1-8), name, limitation, tax, flag, price, quantity, total
  "recycling"    no (1-50), barcode, price, sold, returned
  "daily"        the daily report block (RAM page 25): netSales,
                 cashInDrawer, clerkACount, clerkAAmount ... clerkDAmount,
                 groupTotal0 ... groupTotal8, fiscalReceipts, dayCount, ...
  "parameters", "ram", "rom", "program", "changes", "lastGoodbyeCode"
                 what the manager last wrote: parameter block, memory pages,
                 program download, change records of PLUs and departments
  Money is in currency units. A record whose bytes do not read as fields
  (as the manager may write them) is kept as "image": its bytes in hex.
  Misspelt keys are reported, not ignored.

Example, with the manager on its COM2:
  $ qv27k-sim --pty --state shop.json --journal line.log
  /dev/pts/5
  (in another terminal)
  $ qv27k-manager --com 2=/dev/pts/5
  Then "Test" in the manager says hello and goodbye; line.log shows each frame.

Exit status: 0 after a normal end, 1 when the pseudo-terminal cannot be
opened or the state file cannot be read or written, 2 for wrong options.
)";

int gSignalPipe[2] = {-1, -1};

void OnSignal(int signo)
{
    const char c = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

void Fail(const QString &message, int code)
{
    std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(message));
    std::exit(code);
}

int CountOption(const QCommandLineParser &p, const QString &name)
{
    if (!p.isSet(name))
        return 0;
    bool ok = false;
    const int n = p.value(name).toInt(&ok);
    if (!ok || n < 0)
        Fail(QStringLiteral("--%1 needs a number of 0 or more, not \"%2\"").arg(name, p.value(name)), 2);
    return n;
}

int RateOption(const QCommandLineParser &p, const QString &name, bool allowAny)
{
    const QString v = p.value(name);
    if (allowAny && v.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int rate = v.toInt(&ok);
    const bool known = std::find(std::begin(LineRates), std::end(LineRates), rate) != std::end(LineRates);
    if (!ok || (allowAny ? !known : rate <= 0))
        Fail(QStringLiteral("--%1: \"%2\" is not %3").arg(name, v,
             allowAny ? QStringLiteral("9600, 19200, 38400, 57600, 115200 or any") : QStringLiteral("a rate in bit/s")), 2);
    return rate;
}

// Standard input ends the simulator when it is a terminal or a pipe; a
// background job's /dev/null or a file would end it at once.
bool WatchStdin()
{
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0)
        return false;
    return isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv27k-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV27K_VERSION));

    QCommandLineParser p;
    p.addOptions({
        {QStringLiteral("pty"), QString()},
        {QStringLiteral("state"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("no-save"), QString()},
        {QStringLiteral("journal"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("rate"), QString(), QStringLiteral("RATE")},
        {QStringLiteral("refuse-hellos"), QString(), QStringLiteral("N")},
        {QStringLiteral("refuse-writes"), QString(), QStringLiteral("N")},
        {QStringLiteral("drop"), QString(), QStringLiteral("N")},
        {QStringLiteral("silent"), QString()},
        {QStringLiteral("bad-checksum"), QString(), QStringLiteral("N")},
        {QStringLiteral("wrong-header"), QString(), QStringLiteral("N")},
        {QStringLiteral("noise"), QString(), QStringLiteral("N")},
        {QStringLiteral("seed"), QString(), QStringLiteral("N")},
        {QStringLiteral("line-time"), QString(), QStringLiteral("RATE")},
        {QStringLiteral("stock"), QString()},
        {QStringLiteral("changes-pending"), QString()},
        {QStringLiteral("reports-not-cleared"), QString()},
        {QStringLiteral("sell"), QString(), QStringLiteral("N")},
        {QStringLiteral("close-day"), QString()},
        {QStringLiteral("help"), QString()},
        {QStringLiteral("version"), QString()},
    });
    if (!p.parse(QCoreApplication::arguments()))
        Fail(p.errorText() + QStringLiteral(" (see qv27k-sim --help)"), 2);
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::printf("qv27k-sim %s\n", QV27K_VERSION);
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        Fail(QStringLiteral("unexpected argument \"%1\" (see qv27k-sim --help)").arg(p.positionalArguments().first()), 2);
    std::vector<sim::TTradingCommand> trading;
    try {
        trading = sim::TradingOptions(QCoreApplication::arguments());
    } catch (const EAppError &e) {
        Fail(e.Message(), 2);
    }
    const bool serve = p.isSet(QStringLiteral("pty"));
    if (!serve && (trading.empty() || !p.isSet(QStringLiteral("state"))))
        Fail(QStringLiteral("say --pty to serve on a pseudo-terminal, or --state FILE with --sell or --close-day (see qv27k-sim --help)"), 2);

    TSimRegister reg;
    const QString statePath = p.value(QStringLiteral("state"));
    const bool save = !statePath.isEmpty() && !p.isSet(QStringLiteral("no-save"));
    if (!statePath.isEmpty()) {
        if (QFile::exists(statePath)) {
            try {
                reg.Load(statePath);
            } catch (const EAppError &e) {
                Fail(e.Message(), 1);
            }
        } else {
            std::fprintf(stderr, "qv27k-sim: %s does not exist yet: starting with an empty register\n", qPrintable(statePath));
        }
    }
    if (p.isSet(QStringLiteral("rate")))
        reg.HomeRate = RateOption(p, QStringLiteral("rate"), true);
    if (p.isSet(QStringLiteral("stock")))
        reg.Status.StockMode = true;
    if (p.isSet(QStringLiteral("changes-pending")))
        reg.Status.ChangesReportPending = true;
    if (p.isSet(QStringLiteral("reports-not-cleared")) && reg.Status.ReportState == 0)
        reg.Status.ReportState = 1;

    TSimLine line(reg);
    TSimFaults &f = line.Faults;
    f.RefuseHellos = CountOption(p, QStringLiteral("refuse-hellos"));
    f.RefuseWrites = CountOption(p, QStringLiteral("refuse-writes"));
    f.DropFrames = CountOption(p, QStringLiteral("drop"));
    f.Silent = p.isSet(QStringLiteral("silent"));
    f.BadChecksums = CountOption(p, QStringLiteral("bad-checksum"));
    f.WrongHeaders = CountOption(p, QStringLiteral("wrong-header"));
    f.NoiseBytes = CountOption(p, QStringLiteral("noise"));
    f.Seed = quint32(CountOption(p, QStringLiteral("seed")));
    if (!p.isSet(QStringLiteral("seed")))
        f.Seed = 1;
    if (p.isSet(QStringLiteral("line-time")))
        f.LineRate = p.value(QStringLiteral("line-time")) == QLatin1String("auto") ? -1
                                                                                   : RateOption(p, QStringLiteral("line-time"), false);

    QFile journal;
    const QString journalPath = p.value(QStringLiteral("journal"));
    if (journalPath == QLatin1String("-")) {
        if (!journal.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
            Fail(QStringLiteral("cannot write the journal to standard error"), 1);
    } else if (!journalPath.isEmpty()) {
        journal.setFileName(journalPath);
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            Fail(QStringLiteral("cannot write the journal %1: %2").arg(journalPath, journal.errorString()), 1);
    }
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
        Fail(pty.ErrorString(), 1);
    pty.Attach(&line);
    QObject::connect(&pty, &TSimPty::WriteFailed, &line, [&line](const QString &why) { line.Note(why); });

    // Signals reach the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        Fail(QStringLiteral("cannot set up signal handling"), 1);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    int exitCode = 0;
    QSocketNotifier signalNotifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        if (::read(gSignalPipe[0], &c, 1) != 1)
            return;
        if (c == SIGUSR1) {
            saveState("SIGUSR1");
            return;
        }
        line.Note(QStringLiteral("simulator stopped by %1").arg(c == SIGINT ? QLatin1String("SIGINT") : QLatin1String("SIGTERM")));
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
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    QByteArray typedSoFar;   // input up to the next line end
    if (WatchStdin()) {
        stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0)
                typedSoFar.append(buffer, qsizetype(n));
            for (qsizetype end; (end = typedSoFar.indexOf('\n')) >= 0 || (n <= 0 && !typedSoFar.isEmpty());) {
                const QByteArray typed = end >= 0 ? typedSoFar.left(end) : typedSoFar;
                typedSoFar.remove(0, end >= 0 ? end + 1 : typedSoFar.size());
                if (!typedLine(QString::fromLocal8Bit(typed).trimmed())) {
                    stdinNotifier->setEnabled(false);
                    return;
                }
            }
            if (n <= 0) {
                stdinNotifier->setEnabled(false);
                line.Note(QStringLiteral("simulator stopped: standard input closed"));
                QCoreApplication::quit();
            }
        });
    }

    line.Note(QStringLiteral("simulator serving on %1, listening at %2").arg(pty.DevicePath(),
              reg.HomeRate > 0 ? QStringLiteral("%1 bit/s").arg(reg.HomeRate) : QStringLiteral("any rate")));
    std::printf("%s\n", qPrintable(pty.DevicePath()));
    std::fflush(stdout);

    QCoreApplication::exec();
    if (!saveState("exit"))
        exitCode = 1;
    return exitCode;
}
