#pragma once
// Section "cxGrid" of the language file, read after the other texts:
//  - 20100, the message at the end of "Upload all report";
//  - 20101..20128, the column labels of the selected-report summary, one per
//    field (RptID, RptDate, ... CASHID);
//  - 30101 on, the built-in texts of the table view of the report pages
//    (its messages, header and footer menus, group-by area, filter and
//    editor texts), one key per text.
// Every key is listed with its English text so that the shipped language
// file carries the whole section; a key whose text our table view does not
// have is read by nobody.

#include <QList>
#include <QString>

struct TGridTextKey {
    int Key;
    QString BuiltIn;  // the English text of the key
    QString *Text;    // the program's text it replaces; nullptr when there is none
};

// Every key of the section, in increasing order. Keys with a counterpart
// point at the text in force, so BuiltIn is that text as it is now.
QList<TGridTextKey> GridTextKeys();

// The summary's field names, in the order of keys 20101..20128.
QList<QString> SummaryFieldNames();
