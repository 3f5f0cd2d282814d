// qv27k: the register exchanges of the QV27K PLU manager on the command line,
// for technicians and scripts.

#include "base/settings.h"
#include "base/tracing.h"
#include "base/version.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/fleetcommand.h"
#include "reports/reportstore.h"
#include "transfer/fleetrunner.h"
#include "transfer/exchange.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QDir>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

// Printed at the head of the global --help.
const char *const Description =
    "QV27K PLU manager on the command line: tests the line to the cash register,\n"
    "finds its port, and runs the manager's register exchanges from scripts.\n"
    "Settings come from SYSTEM.CFG in the program folder, as in the manager.";

// Appended to the global help and to each command's own help.
const char *const ExitText =
    "Exit status:\n"
    "  0  success\n"
    "  1  the exchange failed (the failed step, e.g. \"Connect...Error!\", is on\n"
    "     stderr), the port could not be opened or stopped working, a file could\n"
    "     not be saved, or Ctrl+C (or SIGTERM) cancelled it\n"
    "  2  usage or input error (the message is on stderr)\n"
    "  3  qv27k diff: a download would change something; qv27k archive check:\n"
    "     the archive has findings (listed on stdout)\n"
    "  4  qv27k collect: another collection is running on the program folder\n"
    "     (the lock's holder is named on stderr)\n"
    "Progress goes to stderr: a bar on a terminal, one line a step otherwise.\n"
    "With --fleet: 0 when the command succeeded on every register, 1 when it\n"
    "failed on any (the summary table says which and why), 2 for a bad fleet file.\n"
    "A DEBUG.LOG that cannot be written is a warning on stderr after the result;\n"
    "the exit status stays the command's own.\n";

// These options are accepted both before the command, on the main parser, and after it, on the
// command's parser. AddTo adds the same five options to either parser, so each one is read from
// both parsers below.
struct TGlobalOptions {
    QCommandLineOption ProgramDir{
        QStringLiteral("program-dir"),
        QStringLiteral("Use DIR as the program folder (SYSTEM.CFG, DEBUG.LOG, reports) instead of "
                       "the folder of the executable (an installed copy: $XDG_DATA_HOME/qv27k, by "
                       "default ~/.local/share/qv27k)."),
        QStringLiteral("DIR")};
    QCommandLineOption Port{
        QStringLiteral("port"),
        QStringLiteral("Open DEVICE (e.g. /dev/ttyUSB0 or COM3) instead of the port of "
                       "SYSTEM.CFG [Comm] Port."),
        QStringLiteral("DEVICE")};
    QCommandLineOption Com{
        QStringLiteral("com"),
        QStringLiteral("Open DEVICE for port COMn in this run, e.g. --com 2=/dev/ttyUSB0; may be "
                       "given more than once. Otherwise COMn is SYSTEM.CFG [Platform] COMn, "
                       "else /dev/ttyS(n-1)."),
        QStringLiteral("N=DEVICE")};
    QCommandLineOption Baud{
        QStringLiteral("baud"),
        QStringLiteral("Rate of the exchange after the hello, for this run: 0 = 9600, 1 = 19200, "
                       "2 = 38400, 3 = 57600, 4 = 115200 bit/s (default: SYSTEM.CFG [Comm] "
                       "BaudRate)."),
        QStringLiteral("0-4")};
    QCommandLineOption Register{
        QStringLiteral("register"),
        QStringLiteral("The register's name in the report archive (default: SYSTEM.CFG [Archive] Register, "
                       "else the port)."),
        QStringLiteral("NAME")};

    void AddTo(QCommandLineParser &parser) const { parser.addOptions({ProgramDir, Port, Com, Baud, Register}); }
};

// Converts to the local 8-bit encoding and flushes at once, so the text is not held back in the
// stream's buffer.
void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Returns ceUsage so that callers can write return Usage(...) to leave with the usage status.
int Usage(const QString &message)
{
    Print(stderr, QStringLiteral("qv27k: %1\nRun \"qv27k --help\" for the commands and options.\n").arg(message));
    return ceUsage;
}

QString GlobalHelp(const QCommandLineParser &parser)
{
    // The ^ anchor changes only the start of the text. A first line "Usage: /opt/bin/qv27k
    // [options]" becomes "Usage: qv27k [options]".
    QString text = parser.helpText();
    // helpText() names the program by the path it was started with.
    text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: qv27k"));
    text += QStringLiteral("\nCommands:\n");
    for (const TCliCommand *command : CliCommands()) {
        QString synopsis = QString::fromUtf8(command->Name);
        // An entry whose Arguments is an empty string gets no trailing space after its name.
        if (*command->Arguments)
            synopsis += QLatin1Char(' ') + QString::fromUtf8(command->Arguments);
        text += QStringLiteral("  %1\n      %2\n").arg(synopsis, QString::fromUtf8(command->Summary));
    }
    text += QStringLiteral("\nRun \"qv27k COMMAND --help\" for a command's own options.\n\n");
    text += QString::fromUtf8(ExitText);
    return text;
}

// The global options of one parser (before or after the command): the
// program folder first, since the settings are read from it.
void ApplyProgramDir(TRunContext &context, const QCommandLineParser &parser, const TGlobalOptions &o)
{
    // Called for both parsers in turn, so a --program-dir given after the command replaces one
    // given before it.
    if (parser.isSet(o.ProgramDir))
        context.SetProgramDir(parser.value(o.ProgramDir));
}

// The options of the run: the COMn mappings, the rate, the register's name
// in the archive and the port.
void ApplyRunOptions(TCli &cli, const QCommandLineParser &parser, const TGlobalOptions &o)
{
    TRunContext &context = cli.Context();
    // Each --com given is applied in turn. Any mapping that ApplyComOverride rejects is a usage
    // error.
    for (const QString &mapping : parser.values(o.Com))
        if (!context.ApplyComOverride(mapping))
            throw ECliUsage(QStringLiteral("--com expects N=DEVICE, e.g. --com 2=/dev/ttyUSB0, not \"%1\"").arg(mapping));
    if (parser.isSet(o.Baud)) {
        bool ok = false;
        const int rate = parser.value(o.Baud).toInt(&ok);
        // The index 0 to 4 is stored, not the bit rate. "--baud 5" and "--baud x" are both
        // rejected.
        if (!ok || rate < 0 || rate > 4)
            throw ECliUsage(QStringLiteral("--baud expects 0 to 4 (9600 to 115200 bit/s), not \"%1\"")
                                .arg(parser.value(o.Baud)));
        context.BaudRateIndex = rate;
    }
    if (parser.isSet(o.Register)) {
        // A name that is blank after trimming is rejected. The trimmed value becomes the archive's
        // register name.
        if (parser.value(o.Register).trimmed().isEmpty())
            throw ECliUsage(QStringLiteral("--register expects the register's name, e.g. --register shop1"));
        cli.ArchiveSession().RegisterOverride = parser.value(o.Register).trimmed();
    }
    if (parser.isSet(o.Port)) {
        // A blank device is rejected rather than falling back to the port in SYSTEM.CFG.
        if (parser.value(o.Port).trimmed().isEmpty())
            throw ECliUsage(QStringLiteral("--port expects a device, e.g. --port /dev/ttyUSB0"));
        context.PortOverride = parser.value(o.Port).trimmed();
    }
}

// Settings of SYSTEM.CFG that could not be used, each a line on stderr.
void WarnSettings(TCli &cli)
{
    // Each setting warning is printed as one line that names where the setting is and the value
    // used instead.
    for (const TSettingWarning &w : cli.Context().TakeSettingWarnings())
        cli.Message(QStringLiteral("qv27k: warning: %1 cannot be used; %2 is used instead")
                        .arg(SettingPlace(w), w.UsedInstead));
}

}  // namespace

// The charts draw with fonts and widgets' graphics: `qv27k chart` runs in a
// QApplication on the offscreen platform (no display needed); every other
// command in a QCoreApplication.
// Starting the GUI side asks for the user's runtime folder; where there is
// none (a service, a root shell) Qt says so on stderr, which is no news to
// the person who ran the command: that one line is left out.
QtMessageHandler FormerHandler = nullptr;
// Drops only messages that begin with the runtime-folder note. Any other message goes to the
// handler that was installed before. When there was none, the message is formatted and written to
// stderr.
void WithoutRuntimeDirNote(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (FormerHandler)
        FormerHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[])
{
    // Any argument equal to "chart", in any position, selects the GUI application.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "chart") == 0) {
            // The platform must be set before QApplication is constructed, because Qt picks its
            // platform plugin at construction.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // The filter is installed only while the QApplication is being constructed, and the
            // former handler is put back right after.
            FormerHandler = qInstallMessageHandler(WithoutRuntimeDirNote);
            auto app = std::make_unique<QApplication>(argc, argv);
            qInstallMessageHandler(FormerHandler);
            return app;
        }
    return std::make_unique<QCoreApplication>(argc, argv);
}

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv27k"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(QV27K_VERSION));
    // Called before any command runs, so that tracing warnings follow that rule for the whole run.
    ShowTracingWarningsOnlyWhenAsked();

    const TGlobalOptions global;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    // Everything from the first positional argument on is treated as positional. In "qv27k --baud
    // 2 dump --ram" this parser handles --baud, and "dump" and "--ram" are passed on to the
    // command's parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // --help and --version are recognised only before the command. After the command they reach
    // the command's parser.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    global.AddTo(parser);
    const QCommandLineOption fleet{
        QStringLiteral("fleet"),
        QStringLiteral("Run COMMAND on every register of the fleet file FILE, --jobs at a time (INI: one [name] "
                       "section a register, named with letters, digits, spaces, '-', '_' and '.', with Port, a "
                       "device or COMn, and ProgramDir, relative to "
                       "FILE's folder). Each register runs in a process of its own; a progress line a "
                       "register goes to stderr, a summary table (register, result, time, the file the "
                       "command printed) to stdout. {name} in COMMAND's arguments becomes each register's "
                       "name, e.g. upload {name}.PLU; other relative paths are taken from the current "
                       "folder for every register."),
        QStringLiteral("FILE")};
    parser.addOption(fleet);
    const QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QStringLiteral("With --fleet: run the command on at most N registers at a time; the others wait "
                       "their turn in the fleet file's order (default %1).")
            .arg(DefaultFleetJobs),
        QStringLiteral("N")};
    parser.addOption(jobs);
    // For the fleet's children when the fleet's progress is on a terminal.
    QCommandLineOption progressBar{FleetProgressBarOption.mid(2), QStringLiteral("Draw the progress bar.")};
    progressBar.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(progressBar);
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("The command to run (see below) and its arguments."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));
    // parse() is used rather than process(), so that a parse error goes through Usage and exits
    // with the usage status.
    if (!parser.parse(QCoreApplication::arguments()))
        return Usage(parser.errorText());
    // --version is checked before --help. It names the program folder from --program-dir when
    // given, else from StartProgramFolder, and does not read SYSTEM.CFG.
    if (parser.isSet(version)) {
        const QString folder = parser.isSet(global.ProgramDir) ? TRunContext(parser.value(global.ProgramDir)).ProgramDir()
                                                               : StartProgramFolder().Path;
        Print(stdout, QStringLiteral("qv27k %1\nProgram folder: %2\n")
                          .arg(QString::fromLatin1(QV27K_VERSION), QDir::toNativeSeparators(QDir::cleanPath(folder))));
        return ceOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(help)) {
        Print(stdout, GlobalHelp(parser));
        return ceOk;
    }
    if (positional.isEmpty())
        return Usage(QStringLiteral("no command given"));
    // Only the first positional argument names the command. The remaining arguments are parsed by
    // that command's own parser.
    const TCliCommand *command = FindCliCommand(positional.first());
    if (!command)
        return Usage(QStringLiteral("unknown command \"%1\"").arg(positional.first()));

    // Each command gets its own parser, holding its options and the five global options again, so
    // that global options are also accepted after the command.
    QCommandLineParser options;
    options.setApplicationDescription(QString::fromUtf8(command->Description));
    const QCommandLineOption commandHelp = options.addHelpOption();
    if (command->AddOptions)
        command->AddOptions(options);
    global.AddTo(options);
    const QString name = QStringLiteral("qv27k ") + QString::fromUtf8(command->Name);
    // The parser skips the first entry as the program name, so "qv27k dump" stands in that place
    // ahead of the command's arguments.
    if (!options.parse(QStringList(name) + positional.mid(1)))
        return Usage(QStringLiteral("%1: %2").arg(QString::fromUtf8(command->Name), options.errorText()));
    if (options.isSet(commandHelp)) {
        // helpText() names the program by the path it was started with; the
        // command goes with it.
        QString text = options.helpText();
        // The first word after "Usage:" is replaced by "qv27k" and the command's name.
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                     QStringLiteral("Usage: qv27k ") + QString::fromUtf8(command->Name));
        Print(stdout, text + QLatin1Char('\n') + QString::fromUtf8(ExitText));
        return ceOk;
    }

    // The --fleet check comes before the value check, so "--jobs x" without --fleet reports the
    // missing --fleet.
    int jobCount = DefaultFleetJobs;
    if (parser.isSet(jobs)) {
        bool ok = false;
        jobCount = parser.value(jobs).toInt(&ok);
        if (!parser.isSet(fleet))
            return Usage(QStringLiteral("--jobs goes with --fleet"));
        if (!ok || jobCount < 1)
            return Usage(QStringLiteral("--jobs expects a number of registers, 1 or more, not \"%1\"")
                             .arg(parser.value(jobs)));
    }

    // The TCli draws a progress bar when the hidden progress-bar option is set, as it is for a
    // fleet child on a terminal.
    TCli cli(parser.isSet(progressBar));
    // The status stays ceFailed unless a run returns another status.
    int status = ceFailed;
    // An installed copy's folder is the user's data folder, made with its
    // work folders at the first start.
    if (!parser.isSet(global.ProgramDir) && !options.isSet(global.ProgramDir)
        && cli.Context().ProgramFolderIsUserData()) {
        try {
            MakeProgramFolder(cli.Context().ProgramDir());
            CreateWorkFolders(cli.Context().ProgramDir());
        } catch (const EAppError &e) {
            cli.Message(QStringLiteral("qv27k: ") + e.Message());
            return ceFailed;
        }
    }
    if (parser.isSet(fleet)) {
        // Every register has its own port and program folder; the rate and
        // the COMn mappings are this machine's and go for all of them.
        for (const QCommandLineParser *p : {&parser, &options}) {
            // Both parsers are checked, so --port and the other options are refused whether they
            // come before or after the command.
            if (p->isSet(global.Port) || p->isSet(global.ProgramDir))
                return Usage(QStringLiteral("--fleet: the fleet file gives each register its port and program "
                                            "folder; --port and --program-dir do not go with it"));
            if (p->isSet(global.Register))
                return Usage(QStringLiteral("--fleet: each register's name in the report archive is its section's "
                                            "name; --register does not go with it"));
        }
        // Only --baud is passed on to the children. When both parsers have it, the command
        // parser's value wins, because that parser is read second.
        QStringList childOptions;
        for (const QCommandLineParser *p : {&parser, &options})
            if (p->isSet(global.Baud))
                childOptions = QStringList{QStringLiteral("--baud"), p->value(global.Baud)};
        try {
            // The fleet branch does not apply --program-dir or read the comm settings. It applies
            // the platform settings and the run options, so a bad --com or --baud still fails here
            // with the usage status.
            cli.Context().ApplyPlatformSettings();
            WarnSettings(cli);
            ApplyRunOptions(cli, parser, global);
            ApplyRunOptions(cli, options, global);
            // Interrupts are caught only just before the run, after every check that can fail has
            // passed.
            cli.CatchInterrupt();
            status = RunFleet(cli, parser.value(fleet), childOptions, positional, jobCount);
        } catch (const ECliUsage &e) {
            cli.Message(QStringLiteral("qv27k: ") + e.Message());
            status = ceUsage;
        } catch (const EAppError &e) {
            cli.Message(QStringLiteral("qv27k: ") + e.Message());
            status = ceFailed;
        }
        // The fleet branch returns here and does not reach the DEBUG.LOG warning at the end of
        // main.
        return status;
    }
    try {
        TRunContext &context = cli.Context();
        // The program folder is set before the settings are read, since SYSTEM.CFG is read from
        // that folder.
        ApplyProgramDir(context, parser, global);
        ApplyProgramDir(context, options, global);
        context.ApplyPlatformSettings();
        context.ReadCommSettings();
        WarnSettings(cli);
        // The command parser is applied second, so its --baud, --port and --register replace those
        // given before the command. --com mappings from both parsers are applied.
        ApplyRunOptions(cli, parser, global);
        ApplyRunOptions(cli, options, global);
        cli.CatchInterrupt();
        // The command gets its own parser, with the global options included, as its arguments.
        status = command->Run(cli, options);
    } catch (const ECliUsage &e) {
        cli.Message(QStringLiteral("qv27k: ") + e.Message());
        status = ceUsage;
    } catch (const EConvertError &e) {
        cli.Message(QStringLiteral("qv27k: ") + e.Message());
        status = ceUsage;
    } catch (const EAppError &e) {
        // A file that could not be written among them: nothing is reported
        // as saved.
        cli.Message(QStringLiteral("qv27k: ") + e.Message());
        status = ceFailed;
    }
    // Comes after any result message and does not change the status, as ExitText promises.
    cli.WarnLogNotSaved();
    return status;
}
