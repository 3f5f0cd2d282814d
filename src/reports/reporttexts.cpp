/*
 * Holds the report and summary texts in force as two program-wide objects that start with their
 * built-in English texts, and maps language-file keys onto their members. ReportTextKeys pairs key
 * names of section "String" with TReportTexts members. SummaryGridTextKeys and GridText do the
 * same for the numeric keys of section "cxGrid", handing out pointers into the two objects so a
 * loader can overwrite a text in place.
 */
#include "reports/reporttexts.h"

TReportTexts ReportTexts;
TSummaryTexts SummaryTexts;

QList<TReportTextKey> ReportTextKeys()
{
    // The order of this list is the order in which the language file's keys are read.
    return {
        {"sRptList", &TReportTexts::sRptList},
        {"sContent", &TReportTexts::sContent},
        {"sbtnShow", &TReportTexts::sbtnShow},
        {"sbtnDelete", &TReportTexts::sbtnDelete},
        {"sbtnUpload", &TReportTexts::sbtnUpload},
        {"sbtnPrint", &TReportTexts::sbtnPrint},
        {"sbtnExport", &TReportTexts::sbtnExport},
        {"sRECV_ID", &TReportTexts::sRECV_ID},
        {"sRECV_FILE", &TReportTexts::sRECV_FILE},
        {"sUDP_STA", &TReportTexts::sUDP_STA},
        {"sNonFiscal", &TReportTexts::sNonFiscal},
        {"sXRpt", &TReportTexts::sXRpt},
        {"sTax", &TReportTexts::sTax},
        {"sNoTaxTot", &TReportTexts::sNoTaxTot},
        {"sNoTax", &TReportTexts::sNoTax},
        {"sTotTax", &TReportTexts::sTotTax},
        {"sTaxTotal", &TReportTexts::sTaxTotal},
        {"sNetSL", &TReportTexts::sNetSL},
        {"sFisReceipt", &TReportTexts::sFisReceipt},
        {"sClerkRpt", &TReportTexts::sClerkRpt},
        {"sCashRpt", &TReportTexts::sCashRpt},
        {"sCashID", &TReportTexts::sCashID},
        {"sDelCfm", &TReportTexts::sDelCfm},
        {"sCfm", &TReportTexts::sCfm},
        {"sInfo", &TReportTexts::sInfo},
        {"sFileNoExists", &TReportTexts::sFileNoExists},
        {"sShowSelect", &TReportTexts::sShowSelect},
    };
}

namespace {

// A numeric cxGrid key and the table-view text it replaces.
struct TGridTextKey {
    int Key;
    QString TSummaryTexts::*Text;
};

constexpr int UploadAllKey = 20100;
// Field labels run from 20101 for field 0, so key 20104 is field 3, NoTAXA, and key 20128 is
// CASHID.
constexpr int FirstLabelKey = 20101;

// Kept in increasing key order, which gives SummaryGridTextKeys its sorted result.
const TGridTextKey ViewTextKeys[] = {
    {30109, &TSummaryTexts::GroupByBox},     {30200, &TSummaryTexts::SortNone},
    {30201, &TSummaryTexts::SortAscending},  {30202, &TSummaryTexts::SortDescending},
    {30203, &TSummaryTexts::GroupByField},   {30204, &TSummaryTexts::Ungroup},
    {30205, &TSummaryTexts::ShowGroupByBox}, {30212, &TSummaryTexts::BestFit},
    {30213, &TSummaryTexts::BestFitAll},     {30216, &TSummaryTexts::Sum},
    {30217, &TSummaryTexts::Min},            {30218, &TSummaryTexts::Max},
    {30219, &TSummaryTexts::Count},          {30220, &TSummaryTexts::Average},
    {30221, &TSummaryTexts::FooterNone},
};

}  // namespace

QList<int> SummaryGridTextKeys()
{
    QList<int> keys{UploadAllKey};
    for (int f = 0; f < SummaryFieldCount; ++f)
        keys << FirstLabelKey + f;
    for (const TGridTextKey &k : ViewTextKeys)
        keys << k.Key;
    return keys;
}

QString *GridText(int key)
{
    // Returns pointers into ReportTexts and SummaryTexts, so writing through the result changes
    // the text in force. Key 20102 gives FieldLabels[1], the Date label; the view table is
    // searched linearly.
    if (key == UploadAllKey)
        return &ReportTexts.UploadAllDone;
    if (key >= FirstLabelKey && key < FirstLabelKey + SummaryFieldCount)
        return &SummaryTexts.FieldLabels[size_t(key - FirstLabelKey)];
    for (const TGridTextKey &k : ViewTextKeys)
        if (k.Key == key)
            return &(SummaryTexts.*k.Text);
    return nullptr;
}
