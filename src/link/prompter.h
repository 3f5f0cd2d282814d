#pragma once
// How commands talk to the user: message boxes in the manager, lines and
// options in the command line, a recorder in tests.

#include <QString>

class TPrompter {
public:
    virtual ~TPrompter() = default;
    // An information box with an OK button.
    virtual void Information(const QString &text) = 0;
    // An error box with an OK button.
    virtual void Error(const QString &text) = 0;
    // A warning box with an OK button: something went wrong besides the
    // command's own result (a debug log that could not be written).
    virtual void Warning(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool Question(const QString &text) = 0;
};
