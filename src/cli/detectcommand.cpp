// qv27k detect: tries COM1 to COM4 for a register, as the manager's Detect
// port dialog does.

#include "base/settings.h"
#include "cli/cli.h"
#include "link/vornibus.h"
#include "transfer/detectport.h"
#include "transfer/exchange.h"

#include <QCommandLineParser>

extern const TCliCommand DetectCommand = {
    "detect",
    "[--apply]",
    "try COM1..COM4; --apply stores the port found in [Comm] Port",
    "Says hello on COM1, COM2, COM3 and COM4 in turn (with the rate search, then\n"
    "9600 bit/s) until a register answers, and prints what each port gave. Each\n"
    "COMn opens the device that --com n=DEVICE, SYSTEM.CFG [Platform] COMn or\n"
    "/dev/ttyS(n-1) names; the device is shown beside the port. A silent port\n"
    "takes about 17 seconds (21 hello attempts; SYSTEM.CFG [Comm] HelloAttempts\n"
    "and HelloTimeout change them). With --apply the port found is stored in\n"
    "SYSTEM.CFG [Comm] Port; nothing else in the file changes.\n"
    "Exit status 0 when a register was found, 1 when none answered.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("apply"),
                          QStringLiteral("Store the port found in SYSTEM.CFG [Comm] Port (answers "
                                         "yes to \"Port found! Do you want to apply it?\").")});
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        // A single port override conflicts with trying COM1 to COM4 in turn, so it is a usage
        // error, and the message points to --com for mapping ports to devices.
        if (!cli.Context().PortOverride.isEmpty())
            throw ECliUsage(QStringLiteral("detect tries COM1 to COM4; map them to devices with --com N=DEVICE"));
        TVornIBusComm &link = cli.Link();
        link.SetBaudRate(tbr9600);
        // The prompter answers yes to the detector's apply question only under --apply; otherwise
        // the hint tells the user how to store the port.
        cli.Prompter().Answer = args.isSet(QStringLiteral("apply"));
        cli.Prompter().AnswerHint = QStringLiteral("(give --apply to store it)");
        TPortDetector detector(link, cli.Prompter(), cli.Context());
        // Each port's result is printed beside the device it maps to, through PortDescription.
        detector.OnField = [&cli](int port, const QString &text) {
            cli.Message(QStringLiteral("%1: %2").arg(cli.PortDescription(ComPortName(port)), text));
        };
        detector.OnOpenFailed = [&cli](int port, const QString &reason) {
            cli.PortNotOpened(ComPortName(port), reason);
        };
        // The detector polls this, so an interrupt can end the sweep early.
        detector.Stopped = [&cli] { return cli.Interrupted(); };
        const int port = detector.Run();
        // Run gives 0 when no port answered. After an interrupt the no-register message is left
        // out, and either way the status is ceFailed.
        if (port == 0) {
            if (!cli.Interrupted())
                cli.Message(QStringLiteral("No register answered on COM1 to COM4."));
            return ceFailed;
        }
        cli.Out() << "Register found on " << cli.PortDescription(ComPortName(port)) << ".\n";
        // This is true only when the port was stored, which needs --apply; the file named is the
        // settings file that holds it.
        if (detector.Applied())
            cli.Out() << "Stored [Comm] Port=" << port << " in " << cli.Context().SettingsFile().FileName() << ".\n";
        return ceOk;
    }};
