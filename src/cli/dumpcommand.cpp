// qv27k dump: memory range upload, as the manager's Ctrl+Alt+F6, without the
// text editor.

#include "cli/cli.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"
#include "transfer/uprange.h"

#include <QCommandLineParser>
#include <QDir>

// Defines the dump command as a table entry: its name, synopsis, summary, help text, a lambda that
// adds its options and a lambda that runs it. The run lambda turns --start, --count and --ram into
// a TMemoryRange. A TMemoryRangeUpload then adds its steps to a TExchange built on the register
// link and progress display with MemoryRangePlan, and cli.RunExchange runs that exchange. The
// listing is written and the two file paths are printed only after the exchange returns ceOk.
extern const TCliCommand DumpCommand = {
    "dump",
    "[--start HEXPAGE] [--count N] [--ram]",
    "memory range to TEMP.BIN and TEMP.LOG",
    "Reads N pages of 256 bytes of the register's ROM (or RAM) from page HEXPAGE\n"
    "on and writes them to TEMP.BIN in the program folder, and a hex listing of\n"
    "them (address, 16 bytes, their characters) to TEMP.LOG. Only the low 16 bits\n"
    "of a page number travel to the register; the listing shows the full address.\n"
    "When a read fails, TEMP.BIN keeps the pages read before it and TEMP.LOG is\n"
    "left as it was. The paths of the two files are printed on success.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("start"), QStringLiteral("First page, hexadecimal (default 0)."),
                          QStringLiteral("HEXPAGE"), QStringLiteral("0")});
        parser.addOption({QStringLiteral("count"), QStringLiteral("Number of pages, decimal (default 8)."),
                          QStringLiteral("N"), QStringLiteral("8")});
        parser.addOption({QStringLiteral("ram"), QStringLiteral("Read the RAM instead of the ROM.")});
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        // Any word after the options, such as a stray file name, is a usage error rather than
        // being ignored.
        if (!args.positionalArguments().isEmpty())
            throw ECliUsage(QStringLiteral("dump takes no arguments besides its options"));
        TMemoryRange range;
        bool ok = false;
        const QString start = args.value(QStringLiteral("start")).trimmed();
        // Base 16 gives page 26 for "1A". An empty, non-hex or over-32-bit value leaves ok false.
        range.StartPage = start.toUInt(&ok, 16);
        if (!ok)
            throw ECliUsage(QStringLiteral("--start needs a hexadecimal page number of up to 8 digits, not \"%1\"").arg(start));
        const QString count = args.value(QStringLiteral("count")).trimmed();
        range.Count = count.toInt(&ok, 10);
        // A count of 0 passes and asks for no pages. A negative or non-decimal count is a usage
        // error, which main reports with the usage status.
        if (!ok || range.Count < 0)
            throw ECliUsage(QStringLiteral("--count needs a number of pages of 0 or more, not \"%1\"").arg(count));
        range.Area = args.isSet(QStringLiteral("ram")) ? maRAM : maROM;

        // The upload is built before the exchange so that it can add its read steps to the
        // exchange before the exchange is run.
        TMemoryRangeUpload upload(range, cli.Link().Context());
        TExchange exchange(cli.Link(), cli.Progress(), MemoryRangePlan);
        upload.AddSteps(exchange);
        const int status = cli.RunExchange(exchange);
        if (status == ceOk) {
            // The listing comes only after a successful run. After a failure TEMP.LOG is never
            // touched.
            upload.WriteListing();
            cli.Out() << QDir::toNativeSeparators(MemoryBinFile(cli.Link().Context())) << '\n'
                      << QDir::toNativeSeparators(MemoryLogFile(cli.Link().Context())) << '\n';
        }
        return status;
    }};
