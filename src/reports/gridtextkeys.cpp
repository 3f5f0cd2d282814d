/*
 * Lists every text key a language section may set, each with its built-in text and, for a key
 * bound to a program string, that string's address. Key 20100 comes first, then the summary labels
 * from 20101 on in field order, then the table view's texts below in table order. BoundText
 * decides which keys are bound. GridTextKeys asks it about each key and, for a bound key, takes
 * the string's current value as the default.
 */
#include "reports/gridtextkeys.h"

#include "reports/reporttexts.h"

namespace {

// One built-in entry: a numeric key and its English text as a C string with static storage.
struct TBuiltInText {
    // Keys come in blocks starting at 30101, 30200, 30300, 30350 and 30400; numbers between the
    // blocks have no text.
    int Key;
    // Read with QString::fromLatin1, so each byte becomes one character. The escapes are C's, so
    // the "\\" in 30488 is a single backslash, while "%s" stays as two plain characters.
    const char *Text;
};

// The table view's own texts, keys 30101 on. "\r\n" in 30112 is kept as the
// four characters, as one line of the file holds it.
const TBuiltInText TableViewTexts[] = {
    {30101, "You cannot create recursive levels"},
    {30102, "Confirm"},
    {30103, "Delete record?"},
    {30104, "Delete all selected records?"},
    {30105, "Click here to add a new row"},
    {30106, "<Filter is Empty>"},
    {30107, "Customization"},
    {30108, "Columns"},
    {30109, "Drag a column header here to group by that column"},
    {30110, "Customize..."},
    {30111, "Bands"},
    {30112, "Missing an intermediary component!\\r\\nPlease add a %s component to the form."},
    {30113, "cxGrid does not exist"},
    {30114, "Component does not exist"},
    {30115, "Import error"},
    {30116, "Grid view does not exist"},
    {30117, "Active grid level does not exist"},
    {30118, "Can't create the export output file"},
    {30119, "ExtLookupComboBox|Represents an ultra-advanced lookup using the QuantumGrid as its drop down control"},
    {30200, "None"},
    {30201, "Sort Ascending"},
    {30202, "Sort Descending"},
    {30203, "Group By This Field"},
    {30204, "Remove from grouping"},
    {30205, "Group By Box"},
    {30206, "Alignment"},
    {30207, "Align Left"},
    {30208, "Align Right"},
    {30209, "Align Center"},
    {30210, "Remove This Column"},
    {30211, "Field Chooser"},
    {30212, "Best Fit"},
    {30213, "Best Fit (all columns)"},
    {30214, "Footer"},
    {30215, "Group Footers"},
    {30216, "Sum"},
    {30217, "Min"},
    {30218, "Max"},
    {30219, "Count"},
    {30220, "Average"},
    {30221, "None"},
    {30300, "equals"},
    {30301, "does not equal"},
    {30302, "is less than"},
    {30303, "is less than or equal to"},
    {30304, "is greater than"},
    {30305, "is greater than or equal to"},
    {30306, "like"},
    {30307, "not like"},
    {30308, "between"},
    {30309, "not between"},
    {30310, "in"},
    {30311, "not in"},
    {30312, "is yesterday"},
    {30313, "is today"},
    {30314, "is tomorrow"},
    {30315, "is last week"},
    {30316, "is last month"},
    {30317, "is last year"},
    {30318, "is this week"},
    {30319, "is this month"},
    {30320, "is this year"},
    {30321, "is next week"},
    {30322, "is next month"},
    {30323, "is next year"},
    {30324, "and"},
    {30325, "or"},
    {30326, "not"},
    {30327, "blank"},
    {30328, "is blank"},
    {30329, "is not blank"},
    {30330, "begins with"},
    {30331, "does not begin with"},
    {30332, "ends with"},
    {30333, "does not end with"},
    {30334, "contains"},
    {30335, "does not contain"},
    {30336, "(All)"},
    {30337, "(Custom...)"},
    {30338, "(Blanks)"},
    {30339, "(NonBlanks)"},
    {30350, "AND"},
    {30351, "OR"},
    {30352, "NOT AND"},
    {30353, "NOT OR"},
    {30354, "Filter"},
    {30355, "Add &Condition"},
    {30356, "Add &Group"},
    {30357, "&Remove Row"},
    {30358, "Clear &All"},
    {30359, "press the button to add a new condition"},
    {30360, "applies to the following conditions"},
    {30361, "<root>"},
    {30362, "<empty>"},
    {30363, "Can't build filter from source"},
    {30364, "Custom Filter"},
    {30365, "Invalid value"},
    {30366, "Use"},
    {30367, "to represent any single character"},
    {30368, "to represent any series of characters"},
    {30369, "AND"},
    {30370, "OR"},
    {30371, "Show rows where:"},
    {30372, "Filter builder"},
    {30373, "untitled.flt"},
    {30374, "Open an existing filter"},
    {30375, "Save the active filter to file"},
    {30376, "&Save As..."},
    {30377, "&Open..."},
    {30378, "&Apply"},
    {30379, "OK"},
    {30380, "Cancel"},
    {30381, "flt"},
    {30382, "Filters (*.flt)|*.flt"},
    {30400, "The repository item is not acceptable"},
    {30401, "Could not convert to numeric value"},
    {30402, "Circular referencing is not allowed"},
    {30403, "An error occured during posting edit value"},
    {30404, "Could not convert to time"},
    {30405, "Invalid input value. Use escape key to abandon changes"},
    {30406, "Value out of bounds"},
    {30407, "True"},
    {30408, ""},
    {30409, "False"},
    {30410, ""},
    {30411, "True"},
    {30412, "False"},
    {30413, "&OK"},
    {30414, "&Cancel"},
    {30415, "&Close"},
    {30416, "(MEMO)"},
    {30417, "(memo)"},
    {30418, "(PICTURE)"},
    {30419, "(picture)"},
    {30420, "Cu&t"},
    {30421, "&Copy"},
    {30422, "&Paste"},
    {30423, "&Delete"},
    {30424, "&Load..."},
    {30425, "Save &As..."},
    {30426, "Today"},
    {30427, "Clear"},
    {30428, "Invalid Date"},
    {30429, "today"},
    {30430, "yesterday"},
    {30431, "tomorrow"},
    {30432, "Sunday"},
    {30433, "Monday"},
    {30434, "Tuesday"},
    {30435, "Wednesday"},
    {30436, "Thursday"},
    {30437, "Friday"},
    {30438, "Saturday"},
    {30439, "first"},
    {30440, "second"},
    {30441, "third"},
    {30442, "fourth"},
    {30443, "fifth"},
    {30444, "sixth"},
    {30445, "seventh"},
    {30446, "bom"},
    {30447, "eom"},
    {30448, "now"},
    {30449, "Error"},
    {30450, "BlobEdit|Represents the BLOB editor"},
    {30451, "ButtonEdit|Represents an edit control with embedded buttons"},
    {30452, "CalcEdit|Represents an edit control with a dropdown calculator window"},
    {30453, "CheckBox|Represents a check box control that allows selecting an option"},
    {30454, "ComboBox|Represents the combo box editor"},
    {30455, "CurrencyEdit|Represents an editor enabling editing currency data"},
    {30456, "DateEdit|Represents an edit control with a dropdown calendar"},
    {30457, "HyperLink|Represents a text editor with hyperlink functionality"},
    {30458, "ImageComboBox|Represents an editor displaying the list of images and text strings within the dropdown window"},
    {30459, "Image|Represents an image editor"},
    {30460, "LookupComboBox|Represents a lookup combo box control"},
    {30461, "MaskEdit|Represents a generic masked edit control."},
    {30462, "Memo|Represents an edit control that allows editing memo data"},
    {30463, "MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a dropdown window"},
    {30464, "PopupEdit|Represents an edit control with a dropdown list"},
    {30465, "SpinEdit|Represents a spin editor"},
    {30466, "RadioGroup|Represents a group of radio buttons"},
    {30467, "TextEdit|Represents a single line text editor"},
    {30468, "TimeEdit|Represents an editor displaying time values"},
    {30469, "Line"},
    {30470, "Char"},
    {30471, "The source stream is not assigned"},
    {30472, "The source stream is empty"},
    {30473, "The '+' quantifier cannot be applied here"},
    {30474, "The '*' quantifier cannot be applied here"},
    {30475, "The alternative should not be empty"},
    {30476, "The block should not be empty"},
    {30477, "Illegal '%s'"},
    {30478, "Illegal quantifier '%s'"},
    {30479, "The parameter quantifiers are not supported"},
    {30480, "Illegal integer value"},
    {30481, "Too big reference number"},
    {30482, "Can't create empty enumeration"},
    {30483, "The starting character of the subrange must be less than the finishing one"},
    {30484, "Hexadecimal number expected"},
    {30485, "Hexadecimal number expected but '%s' found"},
    {30486, "Missing '%s'"},
    {30487, "Unnecessary '%s'"},
    {30488, "The space character is not allowed after '\\'"},
    {30489, "Regular expression is not compiled"},
    {30490, "Incorrect parameter quantifier"},
    {30491, "The parameter quantifier cannot be applied here"},
    {30492, "Regular expression errors:"},
    {30493, "The edit value is invalid"},
    {30494, "None"},
    {30495, "Illegal file format"},
    {30496, "The mask collection file is empty"},
    {30497, "Mask collection files"},
};

// The texts of the program that keys of the section replace.
//
// The selected-report summary binds its texts here: its column labels under
// keys 20101..20128 (in the order of SummaryFieldNames()) and each text of
// its table view (header menu, group-by area, footer menu, messages) under
// the 301xx..304xx key of the same text above. A key bound to a text is read
// with that text as default, so a file without the key keeps it.
QString *BoundText(int key)
{
    // Only key 20100 returns an address, that of ReportTexts.UploadAllDone. Every other key,
    // summary labels and table texts included, gets null and so stays unbound.
    switch (key) {
    case 20100: return &ReportTexts.UploadAllDone;
    default: return nullptr;
    }
}

} // namespace

// The summary's field names in column order; the list is rebuilt on each call.
QList<QString> SummaryFieldNames()
{
    return {QStringLiteral("RptID"),     QStringLiteral("RptDate"),   QStringLiteral("RptTime"),
            QStringLiteral("NoTAXA"),    QStringLiteral("NoTAXB"),    QStringLiteral("NoTAXC"),
            QStringLiteral("NoTAXD"),    QStringLiteral("NoTAXE"),    QStringLiteral("NoTAXF"),
            QStringLiteral("NoTAXG"),    QStringLiteral("NoTAXH"),    QStringLiteral("TotTAXA"),
            QStringLiteral("TotTAXB"),   QStringLiteral("TotTAXC"),   QStringLiteral("TotTAXD"),
            QStringLiteral("TotTAXE"),   QStringLiteral("TotTAXF"),   QStringLiteral("TotTAXG"),
            QStringLiteral("TotTAXH"),   QStringLiteral("ClerkACnt"), QStringLiteral("ClerkAAmt"),
            QStringLiteral("ClerkBCnt"), QStringLiteral("ClerkBAmt"), QStringLiteral("ClerkCCnt"),
            QStringLiteral("ClerkCAmt"), QStringLiteral("ClerkDCnt"), QStringLiteral("ClerkDAmt"),
            QStringLiteral("CASHID")};
}

// Builds the list fresh on each call, in the order 20100, summary labels, then table texts;
// nothing here sorts the entries or checks keys for duplicates.
QList<TGridTextKey> GridTextKeys()
{
    QList<TGridTextKey> keys;
    // For a bound key the string's current value becomes the default in place of the builtIn
    // argument, so the default follows any change already made to that string. The address goes
    // with it, and is null when the key is unbound.
    const auto add = [&keys](int key, const QString &builtIn) {
        QString *text = BoundText(key);
        // Each entry is the key, the default text and the bound address, in that order.
        keys.append({key, text ? *text : builtIn, text});
    };
    // Passes the very string the key is bound to, so both sources of the default agree.
    add(20100, ReportTexts.UploadAllDone);
    // A summary label that is empty shows its field name: the field name is
    // the built-in label.
    const QList<QString> fields = SummaryFieldNames();
    // Example: i = 0 gives key 20101 with default "RptID", and i = 27 gives 20128 with "CASHID".
    for (int i = 0; i < fields.size(); ++i)
        add(20101 + i, fields.at(i));
    // BoundText binds none of the table keys, so their defaults are the English strings converted
    // here.
    for (const TBuiltInText &text : TableViewTexts)
        add(text.Key, QString::fromLatin1(text.Text));
    return keys;
}
