/*
 * Runs port detection over COM1 to COM4 in turn. Each port is opened, greeted and closed, and its
 * field shows testing, found or not found. The first port that answers ends the search. When the
 * prompter's question is answered yes, that port is written to the settings file and to the
 * context before Run returns it.
 */
#include "transfer/detectport.h"

#include "base/runcontext.h"
#include "base/settings.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"

QString DetectTestingText() { return QStringLiteral("Testing..."); }
QString DetectFoundText() { return QStringLiteral("Vorn found!"); }
QString DetectNotFoundText() { return QStringLiteral("No vorn found."); }
QString DetectApplyQuestion() { return QStringLiteral("Port found! Do you want to apply it?"); }

TPortDetector::TPortDetector(TVornIBusComm &link, TPrompter &prompter, TRunContext &context)
    : FLink(link), FPrompter(prompter), FContext(context)
{
}

void TPortDetector::Field(int port, const QString &text)
{
    if (OnField)
        OnField(port, text);
}

int TPortDetector::Run()
{
    FApplied = false;
    // The hello settings are applied once, before the loop, and are the same for every port.
    ApplyHelloSettings(FLink);
    for (int port = 1; port <= DetectPortCount; ++port) {
        Field(port, DetectTestingText());
        FLink.SetCommName(ComPortName(port));
        bool found = false;
        try {
            FLink.OpenPort();
            found = FLink.Connect(ExchangeStation, false);
            // No goodbye after a successful hello: the test only looks.
            FLink.ClosePort();
        } catch (const EPortOpenError &e) {
            if (OnOpenFailed)
                OnOpenFailed(port, e.Reason());
        }
        if (found) {
            Field(port, DetectFoundText());
            if (FPrompter.Question(DetectApplyQuestion())) {
                FContext.SettingsFile().WriteInteger(QStringLiteral("Comm"), QStringLiteral("Port"), port);
                FContext.PortNumber = port;
                FApplied = true;
            }
            // The port found is returned even when the user answers no; Applied tells the two
            // cases apart.
            return port;
        }
        // The stop flag is checked after each unanswered port and before its not-found text, so a
        // stopped run leaves that field at "Testing...".
        if (Stopped && Stopped())
            return 0;
        Field(port, DetectNotFoundText());
    }
    return 0;
}
