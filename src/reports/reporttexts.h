#pragma once
// The texts of the report pages, the report drawings and "Upload all
// report". They are program-wide values with English built-in texts; the
// language file (section "String", and key 20100 of section "cxGrid")
// replaces them at start-up, so read them when a text is shown.

#include <QList>
#include <QString>

struct TReportTexts {
    // captions of the report pages and their catalogue lists
    QString sRptList = QStringLiteral("Receive file list");
    QString sContent = QStringLiteral("Content");
    QString sbtnShow = QStringLiteral("Show");
    QString sbtnDelete = QStringLiteral("Delete");
    QString sbtnUpload = QStringLiteral("Upload");
    QString sbtnPrint = QStringLiteral("Print");
    QString sRECV_ID = QStringLiteral("Report ID");
    QString sRECV_FILE = QStringLiteral("File name");
    QString sUDP_STA = QStringLiteral("Status");
    // the till-roll drawings
    QString sNonFiscal = QStringLiteral("# NON-FISCAL #");
    QString sXRpt = QStringLiteral("REPORT X");
    QString sTax = QStringLiteral("TAX");
    QString sNoTaxTot = QStringLiteral("NOTAX TOT");
    QString sNoTax = QStringLiteral("NO TAX");
    QString sTotTax = QStringLiteral("TOTTAX");
    QString sTaxTotal = QStringLiteral("TAX TOTAL");
    QString sNetSL = QStringLiteral("NET SL");
    QString sFisReceipt = QStringLiteral("FIS RECEIPT");
    QString sClerkRpt = QStringLiteral("CLERK REPORT");
    QString sCashRpt = QStringLiteral("CASH IN DRAWER REPORT");
    QString sCashID = QStringLiteral("CSH ID");
    // boxes of the report pages
    QString sDelCfm = QStringLiteral("Are you sure you want to delete this record");
    QString sCfm = QStringLiteral("Comfirm");
    QString sInfo = QStringLiteral("Information");
    QString sFileNoExists = QStringLiteral("File %s not exists");
    QString sShowSelect = QStringLiteral("Show selected report");
    // [cxGrid] 20100: the message at the end of "Upload all report"
    QString UploadAllDone = QStringLiteral("Upload all report OK");
};

// The texts in force (language file applied).
extern TReportTexts ReportTexts;

// The keys of section "String" that replace report texts, in the order the
// language file is read, each with the text it replaces.
struct TReportTextKey {
    const char *Key;
    QString TReportTexts::*Text;
};
QList<TReportTextKey> ReportTextKeys();
