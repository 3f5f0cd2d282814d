#pragma once
// The texts of the report pages, the report drawings and "Upload all
// report". They are program-wide values with English built-in texts; the
// language file (section "String", and key 20100 of section "cxGrid")
// replaces them at start-up, so read them when a text is shown.

#include <QList>
#include <QString>

#include <array>

struct TReportTexts {
    // captions of the report pages and their catalogue lists
    QString sRptList = QStringLiteral("Receive file list");
    QString sContent = QStringLiteral("Content");
    QString sbtnShow = QStringLiteral("Show");
    QString sbtnDelete = QStringLiteral("Delete");
    QString sbtnUpload = QStringLiteral("Upload");
    QString sbtnPrint = QStringLiteral("Print");
    QString sbtnExport = QStringLiteral("Export...");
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

// The texts of the summary table (Show selected report): the labels of the
// 28 fields of dxShowSelect and the texts of the table view (its header
// menu, group-by area and footer menu). English built-in texts; section
// "cxGrid" of the language file replaces them.
constexpr int SummaryFieldCount = 28;
struct TSummaryTexts {
    // [cxGrid] 20101..20128, in field order (RptID .. CASHID). An empty
    // label shows the field's name.
    std::array<QString, SummaryFieldCount> FieldLabels = {
        QStringLiteral("Report ID"), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Net A"), QStringLiteral("Net B"), QStringLiteral("Net C"), QStringLiteral("Net D"),
        QStringLiteral("Net E"), QStringLiteral("Net F"), QStringLiteral("Net G"), QStringLiteral("Net H"),
        QStringLiteral("Tax A"), QStringLiteral("Tax B"), QStringLiteral("Tax C"), QStringLiteral("Tax D"),
        QStringLiteral("Tax E"), QStringLiteral("Tax F"), QStringLiteral("Tax G"), QStringLiteral("Tax H"),
        QStringLiteral("Cashier A count"), QStringLiteral("Cashier A amount"),
        QStringLiteral("Cashier B count"), QStringLiteral("Cashier B amount"),
        QStringLiteral("Cashier C count"), QStringLiteral("Cashier C amount"),
        QStringLiteral("Cashier D count"), QStringLiteral("Cashier D amount"),
        QStringLiteral("Cash in drawer")};
    // the table view
    QString GroupByBox = QStringLiteral("Drag a column header here to group by that column");  // 30109
    QString SortNone = QStringLiteral("None");                                                 // 30200
    QString SortAscending = QStringLiteral("Sort Ascending");                                  // 30201
    QString SortDescending = QStringLiteral("Sort Descending");                                // 30202
    QString GroupByField = QStringLiteral("Group By This Field");                              // 30203
    QString Ungroup = QStringLiteral("Remove from grouping");                                  // 30204
    QString ShowGroupByBox = QStringLiteral("Group By Box");                                   // 30205
    QString BestFit = QStringLiteral("Best Fit");                                              // 30212
    QString BestFitAll = QStringLiteral("Best Fit (all columns)");                             // 30213
    QString Sum = QStringLiteral("Sum");                                                       // 30216
    QString Min = QStringLiteral("Min");                                                       // 30217
    QString Max = QStringLiteral("Max");                                                       // 30218
    QString Count = QStringLiteral("Count");                                                   // 30219
    QString Average = QStringLiteral("Average");                                               // 30220
    QString FooterNone = QStringLiteral("None");                                               // 30221
};

// The texts in force (language file applied).
extern TSummaryTexts SummaryTexts;

// The keys of section "cxGrid" that have a text here, in increasing order:
// 20100 (ReportTexts.UploadAllDone), 20101..20128 (the field labels) and
// those of 30101.. that the table view has a counterpart for.
QList<int> SummaryGridTextKeys();
// The text that the key replaces; nullptr for a key without one.
QString *GridText(int key);
