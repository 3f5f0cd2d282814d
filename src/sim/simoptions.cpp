/*
 * Declares the simulator's command-line options and turns their values into register switches,
 * fault settings, shop settings and file names. A wrong value ends the process through SimFail
 * with status 2, and a journal that cannot be opened ends it with status 1. The caller adds the
 * options before parsing and reads ShopOptions once. For each register it then applies
 * ApplyRegisterSwitches and ApplyFaultOptions, so every register gets the same switches and
 * faults. ShopFileName derives per-register file names, and WriteShopFleetFile writes one section
 * per opened pseudo-terminal. CountOption and RateOption are the shared validators.
 */
#include "sim/simoptions.h"

#include "base/protocol.h"
#include "base/safefile.h"
#include "sim/simline.h"
#include "sim/simregister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// The only usage text shown for --help. The parser's own descriptions are left empty, so option
// meanings must be kept up to date here.
const char *const kHelp = R"(qv27k-sim - a simulated cash register for the QV27K PLU manager

It plays the register's side of the RS-232 line on a pseudo-terminal, so the
manager (or the qv27k command line) can be tried, tested and demonstrated
without a register. It answers every command the manager sends: hello and
goodbye, status block, PLU, department and recycling reads and writes, the
parameter block, ROM and RAM memory pages (the daily report block is RAM page
25) and program download. On request it misbehaves the way real lines do.

Usage: qv27k-sim --pty [--count N [--fleet FILE]] [OPTIONS]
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

A shop of registers:
  --count N           Serve N registers (1-64), each on its own
                      pseudo-terminal with its own memory; their N device paths
                      are printed one a line. With --state FILE (and
                      --journal FILE) register K uses FILE with "-K" before its
                      suffix: shop.json gives shop-1.json, shop-2.json, ...
                      Register switches, faults and trading apply to each.
  --fleet FILE        Write a fleet file for the registers served (before
                      their paths are printed): a section [RegisterK] a
                      register, with Port=its pseudo-terminal and
                      ProgramDir=RegisterK (a folder beside FILE), ready for
                      qv27k --fleet FILE COMMAND.
  --silent-register K Register K (1-N) never answers, as --silent, while the
                      others work: a dead till in the shop.
  --ignore-hellos-register K
                      Only register K (1-N) has the fault --ignore-hellos; the
                      others answer at once: a till that wakes up late.

Register switches (they override the state file and are saved with it):
  --stock             Stock mode: PLU records carry a stock field.
  --changes-pending   The register waits for its changes report to be printed,
                      so the manager refuses downloads.
  --reports-not-cleared
                      The day's reports are not cleared, so the manager
                      refuses downloads.

Faults (counted from the start; N = how many):
  --refuse-hellos N   Refuse (answer 55) the first N hellos.
  --ignore-hellos N   Leave the first N hellos unanswered (the host's hello
                      times out and it tries again): a register switched off
                      or asleep for a while.
  --refuse-writes N   Refuse the first N block writes (parameters, PLUs,
                      departments, recycling, program frames).
  --drop N            Leave the first N frames unanswered.
  --silent            Never answer: a dead or unplugged register.
  --bad-checksum N    Send the first N answer frames with a wrong checksum.
  --wrong-header N    Answer the first N reads with another address, which the
                      manager must not accept.
  --corrupt-write N   Store the N-th PLU record written (counted over the
                      run, with or without stock) with its flag changed
                      (0 <-> 1) and acknowledge the write as usual: a
                      register that keeps a record other than the one sent.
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

// Pseudo-terminals are a limited resource of the system.
constexpr int MaxShopRegisters = 64;

// Returns 0 when the option is absent. toInt rejects empty or non-numeric text and values too
// large for an int, and negatives are rejected too. "--drop 2" gives 2; "--drop -1" or "--drop 2x"
// exits with 2.
int CountOption(const QCommandLineParser &p, const QString &name)
{
    if (!p.isSet(name))
        return 0;
    bool ok = false;
    const int n = p.value(name).toInt(&ok);
    if (!ok || n < 0)
        SimFail(QStringLiteral("--%1 needs a number of 0 or more, not \"%2\"").arg(name, p.value(name)), 2);
    return n;
}

// Has two modes. With allowAny (--rate), "any" in any letter case gives 0, and otherwise only a
// rate listed in LineRates passes. Without it (--line-time), any positive integer passes, so
// "--line-time 12345" is accepted. In both modes, text that is not a number exits with 2.
int RateOption(const QCommandLineParser &p, const QString &name, bool allowAny)
{
    const QString v = p.value(name);
    if (allowAny && v.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int rate = v.toInt(&ok);
    const bool known = std::find(std::begin(LineRates), std::end(LineRates), rate) != std::end(LineRates);
    if (!ok || (allowAny ? !known : rate <= 0))
        SimFail(QStringLiteral("--%1: \"%2\" is not %3").arg(name, v,
             allowAny ? QStringLiteral("9600, 19200, 38400, 57600, 115200 or any") : QStringLiteral("a rate in bit/s")), 2);
    return rate;
}

} // namespace

const char *SimHelpText() { return kHelp; }

// std::exit does not unwind the stack. Objects in main are not destroyed and no state is saved, so
// callers must not count on cleanup after a failure.
void SimFail(const QString &message, int code)
{
    std::fprintf(stderr, "qv27k-sim: %s\n", qPrintable(message));
    std::exit(code);
}

void AddSimOptions(QCommandLineParser &p)
{
    // Options get a name and an empty description; a value name marks those that take a value.
    // help and version are declared as plain options and checked by main itself. sell and
    // close-day are declared so the parser accepts them, while their order is read from the raw
    // arguments.
    p.addOptions({
        {QStringLiteral("pty"), QString()},
        {QStringLiteral("state"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("no-save"), QString()},
        {QStringLiteral("journal"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("rate"), QString(), QStringLiteral("RATE")},
        {QStringLiteral("refuse-hellos"), QString(), QStringLiteral("N")},
        {QStringLiteral("ignore-hellos"), QString(), QStringLiteral("N")},
        {QStringLiteral("refuse-writes"), QString(), QStringLiteral("N")},
        {QStringLiteral("drop"), QString(), QStringLiteral("N")},
        {QStringLiteral("silent"), QString()},
        {QStringLiteral("bad-checksum"), QString(), QStringLiteral("N")},
        {QStringLiteral("wrong-header"), QString(), QStringLiteral("N")},
        {QStringLiteral("noise"), QString(), QStringLiteral("N")},
        {QStringLiteral("corrupt-write"), QString(), QStringLiteral("N")},
        {QStringLiteral("seed"), QString(), QStringLiteral("N")},
        {QStringLiteral("line-time"), QString(), QStringLiteral("RATE")},
        {QStringLiteral("stock"), QString()},
        {QStringLiteral("changes-pending"), QString()},
        {QStringLiteral("reports-not-cleared"), QString()},
        {QStringLiteral("sell"), QString(), QStringLiteral("N")},
        {QStringLiteral("close-day"), QString()},
        {QStringLiteral("count"), QString(), QStringLiteral("N")},
        {QStringLiteral("fleet"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("silent-register"), QString(), QStringLiteral("K")},
        {QStringLiteral("ignore-hellos-register"), QString(), QStringLiteral("K")},
        {QStringLiteral("help"), QString()},
        {QStringLiteral("version"), QString()},
    });
}

// Switches only ever turn things on. Without --stock, a stock mode loaded from the state file
// stays. ReportState moves only from 0 to 1, so a nonzero loaded state is kept as it was.
void ApplyRegisterSwitches(const QCommandLineParser &p, TSimRegister &reg)
{
    if (p.isSet(QStringLiteral("rate")))
        reg.HomeRate = RateOption(p, QStringLiteral("rate"), true);
    if (p.isSet(QStringLiteral("stock")))
        reg.Status.StockMode = true;
    if (p.isSet(QStringLiteral("changes-pending")))
        reg.Status.ChangesReportPending = true;
    if (p.isSet(QStringLiteral("reports-not-cleared")) && reg.Status.ReportState == 0)
        reg.Status.ReportState = 1;
}

void ApplyFaultOptions(const QCommandLineParser &p, TSimFaults &f)
{
    // Every count is set, absent ones to 0, so a fresh TSimFaults is not needed before this call.
    f.RefuseHellos = CountOption(p, QStringLiteral("refuse-hellos"));
    f.IgnoreHellos = CountOption(p, QStringLiteral("ignore-hellos"));
    f.RefuseWrites = CountOption(p, QStringLiteral("refuse-writes"));
    f.DropFrames = CountOption(p, QStringLiteral("drop"));
    f.Silent = p.isSet(QStringLiteral("silent"));
    f.BadChecksums = CountOption(p, QStringLiteral("bad-checksum"));
    f.WrongHeaders = CountOption(p, QStringLiteral("wrong-header"));
    f.NoiseBytes = CountOption(p, QStringLiteral("noise"));
    f.CorruptWrite = CountOption(p, QStringLiteral("corrupt-write"));
    f.Seed = quint32(CountOption(p, QStringLiteral("seed")));
    // CountOption gives 0 for an absent --seed, so the default 1 is set here. "--seed 0" is kept
    // as 0.
    if (!p.isSet(QStringLiteral("seed")))
        f.Seed = 1;
    // "auto" must match exactly, in lower case, unlike "any" for --rate.
    if (p.isSet(QStringLiteral("line-time")))
        f.LineRate = p.value(QStringLiteral("line-time")) == QLatin1String("auto") ? -1
                                                                                   : RateOption(p, QStringLiteral("line-time"), false);
}

void OpenJournal(const QString &journalPath, QFile &journal)
{
    // Both journals are unbuffered, so each line is written at once and survives an exit through
    // SimFail. A file is opened for appending, so successive runs add to it. An empty path leaves
    // the journal closed.
    if (journalPath == QLatin1String("-")) {
        if (!journal.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
            SimFail(QStringLiteral("cannot write the journal to standard error"), 1);
    } else if (!journalPath.isEmpty()) {
        journal.setFileName(journalPath);
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            SimFail(QStringLiteral("cannot write the journal %1: %2").arg(journalPath, journal.errorString()), 1);
    }
}

namespace {

// A register of the shop named by an option (1..count), 0 when not given.
int ShopRegisterOption(const QCommandLineParser &p, const QString &name, int count)
{
    // Absent gives 0. Any K outside 1..count, including 0, exits with 2; with count 1 only 1 is
    // accepted.
    if (!p.isSet(name))
        return 0;
    const int k = CountOption(p, name);
    if (k < 1 || k > count)
        SimFail(QStringLiteral("--%1 needs 1 to %2 (the registers of --count), not \"%3\"")
                    .arg(name).arg(count).arg(p.value(name)), 2);
    return k;
}

}  // namespace

TSimShopOptions ShopOptions(const QCommandLineParser &p)
{
    TSimShopOptions shop;
    // --count outside 1..64 exits with 2: "--count 0" and "--count 65" both fail.
    if (p.isSet(QStringLiteral("count"))) {
        shop.Count = CountOption(p, QStringLiteral("count"));
        if (shop.Count < 1 || shop.Count > MaxShopRegisters)
            SimFail(QStringLiteral("--count needs 1 to %1 registers, not \"%2\"")
                        .arg(MaxShopRegisters).arg(p.value(QStringLiteral("count"))), 2);
    }
    shop.FleetFile = p.value(QStringLiteral("fleet"));
    shop.SilentRegister = ShopRegisterOption(p, QStringLiteral("silent-register"), shop.Count);
    shop.IgnoreHellosRegister = ShopRegisterOption(p, QStringLiteral("ignore-hellos-register"), shop.Count);
    // The register option only chooses which register keeps the --ignore-hellos count, so it needs
    // that count to exist.
    if (shop.IgnoreHellosRegister > 0 && !p.isSet(QStringLiteral("ignore-hellos")))
        SimFail(QStringLiteral("--ignore-hellos-register K goes with --ignore-hellos N"), 2);
    // The count is validated before this check, so a bad --count is reported first.
    if ((p.isSet(QStringLiteral("fleet")) || shop.Count > 1) && !p.isSet(QStringLiteral("pty")))
        SimFail(QStringLiteral("--count and --fleet serve registers: say --pty (see qv27k-sim --help)"), 2);
    return shop;
}

QString ShopFileName(const QString &path, int k, int count)
{
    // A single register, or no path, keeps the name unchanged.
    if (path.isEmpty() || count == 1)
        return path;
    const QFileInfo info(path);
    // Only the text after the last dot counts as the suffix. "logs/line.log" with K 3 gives
    // "logs/line-3.log", "a.b.json" gives "a.b-3.json", and "state" gives "state-3".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.fileName().chopped(suffix.size());
    return QDir(info.path()).filePath(QStringLiteral("%1-%2%3").arg(base).arg(k).arg(suffix));
}

void WriteShopFleetFile(const QString &path, const QStringList &devices)
{
    QByteArray text;
    // Sections are numbered from 1 in device order. One device gives "[Register1]", "Port=" with
    // its path, and "ProgramDir=Register1", with a blank line after each section.
    for (int k = 1; k <= devices.size(); ++k) {
        const QByteArray name = "Register" + QByteArray::number(k);
        text += '[' + name + "]\nPort=" + devices.at(k - 1).toLocal8Bit() + "\nProgramDir=" + name + "\n\n";
    }
    // The whole text is built first and written in a single call.
    SaveFileWhole(path, text);
}
