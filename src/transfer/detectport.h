#pragma once
// Port detection: says hello on COM1 to COM4 in turn until a register
// answers, then asks whether to use that port and, on yes, stores it in
// [Comm] Port. The detection dialog and `qv27k detect` both run it; they
// show each port's result through OnField.

#include <QString>

#include <functional>

class TPrompter;
class TRunContext;
class TVornIBusComm;

// The texts of a port's field.
QString DetectTestingText();   // "Testing..."
QString DetectFoundText();     // "Vorn found!"
QString DetectNotFoundText();  // "No vorn found."
QString DetectApplyQuestion(); // "Port found! Do you want to apply it?"

constexpr int DetectPortCount = 4;

class TPortDetector {
public:
    // link: the detection's own link component (its CommName is changed;
    // its BaudRate, 9600 by default, is left alone). prompter asks the
    // question. context: the run whose port the one found becomes when the
    // user applies it (also written to its SYSTEM.CFG [Comm] Port).
    TPortDetector(TVornIBusComm &link, TPrompter &prompter, TRunContext &context);

    // A port's field shows text (port 1..4).
    std::function<void(int port, const QString &text)> OnField;
    // The port could not be opened (after the link's own error box, if it
    // has a prompter): the port's name and the serial service's words.
    std::function<void(int port, const QString &reason)> OnOpenFailed;
    // True when the user has stopped the test (the dialog was closed).
    std::function<bool()> Stopped;

    // Tries the ports in turn. Returns the port found (1..4) or 0.
    // Throws EFileError when SYSTEM.CFG cannot be written (a DEBUG.LOG that
    // cannot be written is the link's LogError(), for the caller to warn of).
    int Run();
    // Whether the user answered yes and the port was stored.
    bool Applied() const { return FApplied; }

private:
    void Field(int port, const QString &text);

    TVornIBusComm &FLink;
    TPrompter &FPrompter;
    TRunContext &FContext;
    bool FApplied = false;
};
