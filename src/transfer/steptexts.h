#pragma once
// The first words of the progress texts of the register exchanges. They are
// program-wide values with English built-in texts; the language file
// (section "String") replaces them at start-up, so read them when a text is
// shown, never copy them at start.

#include <QList>
#include <QString>

struct TStepTexts {
    QString Connect = QStringLiteral("Connect");
    QString Disconnect = QStringLiteral("Disconnect");
    QString Download = QStringLiteral("Download ");  // prefix of download steps
    QString Upload = QStringLiteral("Upload ");      // prefix of upload steps
    QString ReportNotClear = QStringLiteral("ECR report don't clear!");
    QString ChangesPrinting = QStringLiteral("Please print changes report!");
};

extern TStepTexts StepTexts;

// The keys of section "String" that replace the step texts, in the order the
// language file is read, each with the text it replaces.
struct TStepTextKey {
    const char *Key;
    QString TStepTexts::*Text;
};
QList<TStepTextKey> StepTextKeys();

// The status check's own step text (fixed, not from the language file).
inline QString CheckEcrStatusText() { return QStringLiteral("Check ecr status"); }

// A step shown as running: the text followed by "...".
inline QString RunningText(const QString &step) { return step + QStringLiteral("..."); }
// A step shown as failed: the text followed by "...Error!".
inline QString FailedText(const QString &step) { return step + QStringLiteral("...Error!"); }
