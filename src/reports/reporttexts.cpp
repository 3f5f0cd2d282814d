#include "reports/reporttexts.h"

TReportTexts ReportTexts;

QList<TReportTextKey> ReportTextKeys()
{
    return {
        {"sRptList", &TReportTexts::sRptList},
        {"sContent", &TReportTexts::sContent},
        {"sbtnShow", &TReportTexts::sbtnShow},
        {"sbtnDelete", &TReportTexts::sbtnDelete},
        {"sbtnUpload", &TReportTexts::sbtnUpload},
        {"sbtnPrint", &TReportTexts::sbtnPrint},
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
