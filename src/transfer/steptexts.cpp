/*
 * Pairs each section "String" key with the StepTexts member it replaces, in reading order.
 */
#include "transfer/steptexts.h"

TStepTexts StepTexts;

QList<TStepTextKey> StepTextKeys()
{
    return {
        {"Connect", &TStepTexts::Connect},
        {"Disconnect", &TStepTexts::Disconnect},
        {"Download", &TStepTexts::Download},
        {"Upload", &TStepTexts::Upload},
        {"ReportNotClear", &TStepTexts::ReportNotClear},
        {"ChangesPrinting", &TStepTexts::ChangesPrinting},
    };
}
