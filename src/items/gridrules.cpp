/*
 * Every grid column has two rules. ColumnRule gives what the user may type: kind, key filter,
 * length, default, bounds and decimals. HeldColumnRule and HeldRecyRule widen those rules to what
 * the stored record can hold, and HeldGridFaults and HeldRecyFaults check the tables against the
 * widened rules while reporting each fault with the typed rule's hint. CheckCellText turns
 * accepted text into the column's normal form, with ParseNumber and ParseInteger doing the
 * conversion; CharAllowed filters single keys, and RuleHint describes a rule for messages.
 */
#include "items/gridrules.h"
#include "items/itemtexts.h"

#include "base/textcodec.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The key filter follows the kind: text takes any key, numbers take digits with a sign and the
// separator, and integers and lengths take digits only; the paste filter starts equal to it.
TColumnRule Rule(QChar separator, TColumnKind kind, int maxLength, const QString &defaultText,
                 std::optional<double> min = std::nullopt, std::optional<double> max = std::nullopt,
                 int decimals = 0)
{
    TColumnRule r;
    r.Separator = separator;
    r.Kind = kind;
    r.Filter = kind == ckText ? kfAny : kind == ckNumber ? kfNumber : kfDigits;
    r.PasteFilter = r.Filter;
    r.MaxLength = maxLength;
    r.Default = defaultText;
    r.Min = min;
    r.Max = max;
    r.Decimals = decimals;
    return r;
}

TColumnRule Number(QChar separator, int maxLength, int decimals, std::optional<double> min,
                   std::optional<double> max)
{
    // The default is zero in the column's fixed form with its decimals.
    return Rule(separator, ckNumber, maxLength, FormatFixed(0, decimals, separator), min, max, decimals);
}

} // namespace

QString RuleHint(const TColumnRule &rule)
{
    // Bounds keep decimals only for number columns; an integer range is shown without them.
    const auto bound = [&](double v) {
        return FormatFixed(v, rule.Kind == ckNumber ? rule.Decimals : 0, rule.Separator);
    };
    switch (rule.Kind) {
    case ckInteger:
        // An integer column without both bounds is described by its length instead.
        if (rule.Min && rule.Max)
            return ItemTexts.HintRange.arg(bound(*rule.Min), bound(*rule.Max));
        return ItemTexts.HintWholeNumber.arg(rule.MaxLength);
    case ckNumber: {
        const QString decimals = ItemTexts.HintDecimals.arg(rule.Decimals);
        if (rule.Min && rule.Max)
            return ItemTexts.HintNumberRange.arg(bound(*rule.Min), bound(*rule.Max), decimals);
        if (rule.Max)
            return ItemTexts.HintNumberUpTo.arg(bound(*rule.Max), decimals);
        return ItemTexts.HintNumber.arg(decimals);
    }
    case ckLength:
        return ItemTexts.HintDigits.arg(rule.MaxLength);
    case ckText:
        break;
    }
    return ItemTexts.HintCharacters.arg(rule.MaxLength);
}

TColumnRule ColumnRule(TItemGridKind kind, int col, QChar separator)
{
    // These shadow the free functions and add the grid's separator, so each case lists only the
    // rest of the arguments.
    const auto Rule = [separator](auto... args) { return ::Rule(separator, args...); };
    const auto Number = [separator](auto... args) { return ::Number(separator, args...); };
    const double unitPriceMax = 999999.99, quantityMax = 999.999, totalMax = 99999999.99;
    if (kind == igPLU) {
        switch (col) {
        case 1: return Rule(ckText, 12, QString());
        // The PLU column 2, for example, takes one digit from 1 to 8 and defaults to 1.
        case 2: return Rule(ckInteger, 1, QStringLiteral("1"), 1, 8);
        case 3: return Number(9, 2, std::nullopt, unitPriceMax);
        case 4: return Rule(ckInteger, 13, QStringLiteral("0"));
        case 5: return Rule(ckInteger, 1, QStringLiteral("0"), 0, 1);
        // one character more than the column's width factor, so that the
        // whole range down to -79999.999 can be entered
        case 6: return Number(StocksMaxLength, 3, -79999.999, 79999.999);
        case 7: return Number(7, 3, 0, quantityMax);
        case 8: return Number(11, 2, 0, totalMax);
        default: break;
        }
    } else {
        switch (col) {
        case 1: return Rule(ckText, 12, QString());
        case 2: return Rule(ckInteger, 1, QStringLiteral("0"), 0, 7);
        case 3: return Rule(ckInteger, 1, QString(), 1, 9);
        case 4: return Rule(ckInteger, 1, QStringLiteral("0"), 0, 1);
        case 5: return Number(8, 2, std::nullopt, unitPriceMax);
        case 6: return Number(7, 3, 0, quantityMax);
        case 7: return Number(11, 2, 0, totalMax);
        default: break;
        }
    }
    // Any other column, column 0 included, gets a text rule of length 0. CharAllowed then refuses
    // every printable key into an empty cell unless text is selected, and CheckCellText passes
    // only an empty text.
    return Rule(ckText, 0, QString());
}

TColumnRule RecyColumnRule(int col, QChar separator)
{
    const auto Rule = [separator](auto... args) { return ::Rule(separator, args...); };
    const auto Number = [separator](auto... args) { return ::Number(separator, args...); };
    switch (col) {
    case 0: return Rule(ckInteger, 2, QString(), 1, 50);
    case 1: return Number(8, 2, std::nullopt, std::nullopt);
    case 2: return Rule(ckInteger, 13, QStringLiteral("0"));
    case 3:
    // Length columns are taken as typed, with no range or number check.
    case 5: return Rule(ckLength, 4, QString());
    case 4:
    case 6: {
        // the totals are shown with two decimals: a copied total pastes back
        TColumnRule total = Rule(ckLength, 10, QString());
        total.PasteFilter = kfNumber;
        return total;
    }
    default: break;
    }
    return Rule(ckText, 0, QString());
}

// For import, the length columns become real numbers: columns 3 and 5 become integers of digits,
// and columns 4 and 6 become numbers with two decimals and the number filter. Their length stays
// the same.
TColumnRule RecyImportRule(int col, QChar separator)
{
    TColumnRule rule = RecyColumnRule(col, separator);
    if (rule.Kind == ckLength) {
        const bool total = col == 4 || col == 6;
        rule.Kind = total ? ckNumber : ckInteger;
        rule.Filter = total ? kfNumber : kfDigits;
        rule.Decimals = total ? 2 : 0;
    }
    return rule;
}

// A price column gives its decimals and a bounded integer gives 0; an unbounded integer such as
// the barcode, a text column or a length column gives -1.
int SheetDecimals(const TColumnRule &rule)
{
    if (rule.Kind == ckNumber)
        return rule.Decimals;
    return rule.Kind == ckInteger && rule.Max ? 0 : -1;
}

bool IsDigitKey(QChar ch) { return ch >= QChar('0') && ch <= QChar('9'); }

// A minus sign and the separator are each taken once, at any place in the text; their position is
// checked only when the text is parsed.
bool IsNumberKey(const QString &cellText, QChar ch, QChar separator)
{
    if (IsDigitKey(ch))
        return true;
    if (ch == QChar('-'))
        return !cellText.contains(QChar('-'));
    if (ch == separator)
        return !cellText.contains(separator);
    return false;
}

bool CharAllowed(const TColumnRule &rule, const QString &cellText, QChar ch, bool hasSelection)
{
    // Control characters always pass, so Backspace, Enter and the like reach the editor; a full
    // cell takes a printable key only while text is selected.
    if (ch.unicode() < 32)
        return true;
    if (cellText.size() >= rule.MaxLength && !hasSelection)
        return false;
    switch (rule.Filter) {
    case kfAny: return true;
    case kfDigits: return IsDigitKey(ch);
    case kfNumber: return IsNumberKey(cellText, ch, rule.Separator);
    }
    return false;
}

std::optional<double> ParseNumber(const QString &text, QChar sep)
{
    // Sign, digits with at most one separator, an optional exponent;
    // surrounding blanks are allowed, group separators are not.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // With a separator other than '.', a '.' is refused rather than read as a decimal point: with
    // ',' the text 1,5 is 1.5, and the text 1.5 is no number.
    if (sep != QChar('.') && text.contains(QChar('.')))
        return std::nullopt;
    QString t = text;
    t.replace(sep, QChar('.'));
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    // the pattern leaves ASCII only: convert without the locale machinery
    QByteArray ascii = t.trimmed().toLatin1();
    // from_chars takes no leading '+', so it is removed here. from_chars also reads without the
    // locale, and an overflow such as 1e999 fails with an error and gives no value.
    if (ascii.startsWith('+'))
        ascii.remove(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> ParseInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A value outside the 64-bit range passes the pattern but fails here.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint32 Int32OrZero(const QString &text)
{
    const qint64 v = ParseInteger(text).value_or(0);
    // Text that is not an integer, or one outside 32 bits, gives 0.
    return v >= INT32_MIN && v <= INT32_MAX ? qint32(v) : 0;
}

std::optional<QString> CheckCellText(const TColumnRule &rule, const QString &text)
{
    // Length is checked on the raw text; an empty text takes the default without any range check.
    if (text.size() > rule.MaxLength)
        return std::nullopt;
    if (text.isEmpty())
        return rule.Default;
    const auto inRange = [&rule](double v) {
        return (!rule.Min || v >= *rule.Min) && (!rule.Max || v <= *rule.Max);
    };
    switch (rule.Kind) {
    case ckText:
    case ckLength:
        return text;
    case ckInteger: {
        const std::optional<qint64> value = ParseInteger(text);
        if (!value || !inRange(double(*value)))
            return std::nullopt;
        // The integer is written back plainly, so 0042 in the barcode column becomes 42.
        return QString::number(*value);
    }
    case ckNumber: {
        const std::optional<double> value = ParseNumber(text, rule.Separator);
        if (!value || !inRange(*value))
            return std::nullopt;
        // a value that rounds to zero is written without a minus sign
        const double v = std::fabs(*value) < 0.5 * std::pow(10.0, -rule.Decimals) ? 0.0 : *value;
        return FormatFixed(v, rule.Decimals, rule.Separator);
    }
    }
    return std::nullopt;
}

bool CheckCell(TItemTableModel &grid, int col, int row)
{
    const std::optional<QString> normal =
        CheckCellText(ColumnRule(grid.Kind(), col, grid.DecimalSeparator()), grid.Cell(col, row));
    if (!normal)
        return false;
    // After a pass the cell holds its normal form; a failing cell keeps its text.
    grid.SetCell(col, row, *normal);
    return true;
}

TCellPos EnterTarget(TCellPos from, int colCount, int rowCount, int wrapCol)
{
    // With 9 columns, a move from column 8 of row 3 goes to wrapCol of row 4, and a move from the
    // last cell of the last row stays where it is.
    if (from.Col + 1 < colCount)
        return {from.Col + 1, from.Row};
    if (from.Row + 1 < rowCount)
        return {wrapCol, from.Row + 1};
    return from;
}

// Text that a key press types: no control characters (Backspace, Enter,
// Escape, Delete, Ctrl combinations).
bool IsPrintableText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return false;
    return true;
}

namespace {

// The range of a record's 32-bit units at two decimals.
constexpr double HeldUnitsMin = -21474836.48, HeldUnitsMax = 21474836.47;
// Eight BCD digits of thousandths (stocks, quantities).
constexpr double HeldThousandthsMax = 99999.999;

// The typed rule widened to [min, max] (no bound: none), never narrower than
// the typed one, and to the longest text of that range.
TColumnRule Widened(TColumnRule rule, int maxLength, std::optional<double> min, std::optional<double> max)
{
    // A bound that the held range leaves out drops the typed one too, so no held minimum means no
    // minimum. For example, PLU column 2, typed as 1 to 8 with one digit, is held as 0 to 255 with
    // three digits.
    rule.MaxLength = std::max(rule.MaxLength, maxLength);
    rule.Min = rule.Min && min ? std::min(*rule.Min, *min) : min;
    rule.Max = rule.Max && max ? std::max(*rule.Max, *max) : max;
    return rule;
}

// A byte: department number, limitation, tax index, flag.
TColumnRule HeldByte(const TColumnRule &typed) { return Widened(typed, 3, 0, 255); }
// A whole number of up to 19 digits and a sign (barcodes).
TColumnRule HeldInt64(const TColumnRule &typed) { return Widened(typed, 20, std::nullopt, std::nullopt); }
// Money: prices and totals.
TColumnRule HeldMoney(const TColumnRule &typed) { return Widened(typed, 12, HeldUnitsMin, HeldUnitsMax); }

}  // namespace

TColumnRule HeldColumnRule(TItemGridKind kind, int col, QChar separator)
{
    // Columns not listed, such as the names, keep the typed rule.
    const TColumnRule typed = ColumnRule(kind, col, separator);
    if (kind == igPLU) {
        switch (col) {
        case 2:
        case 5: return HeldByte(typed);
        case 3:
        case 8: return HeldMoney(typed);
        case 4: return HeldInt64(typed);
        case 6: return Widened(typed, 10, -HeldThousandthsMax, HeldThousandthsMax);
        case 7: return Widened(typed, 9, 0, HeldThousandthsMax);
        default: return typed;
        }
    }
    switch (col) {
    case 2:
    case 3:
    case 4: return HeldByte(typed);
    case 5:
    case 7: return HeldMoney(typed);
    case 6: return Widened(typed, 9, 0, HeldThousandthsMax);
    default: return typed;
    }
}

// Built on the import rule. Column 0 keeps that rule, while the other columns get the record's
// range; column 1's bounds are set outright rather than widened.
TColumnRule HeldRecyRule(int col, QChar separator)
{
    TColumnRule rule = RecyImportRule(col, separator);
    switch (col) {
    case 1:
        rule.MaxLength = 12;
        rule.Min = HeldUnitsMin;
        rule.Max = HeldUnitsMax;
        return rule;
    case 2: return HeldInt64(rule);
    case 3:
    case 5:  // the record's 32-bit counters
        rule.MaxLength = 11;
        rule.Min = INT32_MIN;
        rule.Max = INT32_MAX;
        return rule;
    case 4:
    case 6:  // counter times price: as far as twelve whole digits
        rule.MaxLength = 16;
        rule.Min = -999999999999.99;
        rule.Max = 999999999999.99;
        return rule;
    default: return rule;
    }
}

bool HasControlChars(const QString &text)
{
    for (QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return true;
    return false;
}

std::optional<QString> CheckHeldText(const TColumnRule &held, const QString &text)
{
    // Text columns would pass control characters unchanged through CheckCellText, so they are
    // refused here first.
    if (HasControlChars(text))
        return std::nullopt;
    return CheckCellText(held, text);
}

namespace {

// Why a cell is refused: its control character, or what the column takes
// when typed (as the import says it).
QString HeldReason(const TColumnRule &typed, const QString &text)
{
    // The reason quotes the typed rule, not the held one, because that is how the import describes
    // the column.
    return HasControlChars(text) ? ItemTexts.RefusedControl : RuleHint(typed);
}

// The department columns whose record field converts strictly: a named
// department must have them.
bool RequiredDeptColumn(int col) { return col == 2 || col == 4 || col == 5; }

} // namespace

QList<THeldFault> HeldGridFaults(const TItemTableModel &grid, int first, int last)
{
    QList<THeldFault> faults;
    const bool dept = grid.Kind() == igDepartment;
    const QChar sep = grid.DecimalSeparator();
    // Rows past the table's end are skipped, and column 0 is never checked. Apart from the
    // required department columns, an empty cell passes, since it takes its column's default.
    for (int row = first; row <= last && row < grid.RowCount(); ++row) {
        const bool named = !grid.Cell(1, row).isEmpty();
        for (int col = 1; col < grid.ColCount(); ++col) {
            const QString text = grid.Cell(col, row);
            // A required column that is empty gets its own reason and no further check.
            if (dept && named && text.isEmpty() && RequiredDeptColumn(col)) {
                faults.append({row, col, text, ItemTexts.RefusedEmpty});
                continue;
            }
            if (!CheckHeldText(HeldColumnRule(grid.Kind(), col, sep), text))
                faults.append({row, col, text, HeldReason(ColumnRule(grid.Kind(), col, sep), text)});
        }
    }
    return faults;
}

QStringList RecyFileTexts(const TRecy &row, QChar separator)
{
    // Columns follow the recycling grid: counts as plain integers, totals with two decimals and
    // the separator, and the rest as stored.
    return {row.PLUNo, row.PkgPrice, row.BCode, QString::number(row.SoldQty),
            FormatFixed(row.SoldTotal, 2, separator), QString::number(row.RtnQty),
            FormatFixed(row.RtnTotal, 2, separator)};
}

QList<THeldFault> HeldRecyFaults(const std::array<TRecy, RecyCount> &table, QChar separator)
{
    QList<THeldFault> faults;
    // Every entry is checked, empty ones included, and the faults number the entries from 1.
    for (int n = 1; n <= RecyCount; ++n) {
        const QStringList texts = RecyFileTexts(table[size_t(n - 1)], separator);
        for (int col = 0; col < texts.size(); ++col)
            if (!CheckHeldText(HeldRecyRule(col, separator), texts.at(col)))
                faults.append({n, col, texts.at(col), HeldReason(RecyImportRule(col, separator), texts.at(col))});
    }
    return faults;
}

QString QuotedCellText(const QString &text)
{
    QString quoted;
    // Only CellTextShown characters are shown. A control character becomes \x and two hex digits,
    // so a TAB shows as \x09, and a longer text ends in an ellipsis.
    for (QChar ch : text.left(CellTextShown)) {
        if (ch.unicode() < 32 || ch.unicode() == 127)
            quoted += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QChar('0'));
        else
            quoted += ch;
    }
    if (text.size() > CellTextShown)
        quoted += QChar(0x2026);  // the rest left out
    return quoted;
}
