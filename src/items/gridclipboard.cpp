/*
 * Copy runs RangeTexts and then CellsToTsv; paste runs ParseTsv and then PlanPaste, whose check
 * for each cell is PasteRefusal, and PasteFaultLines turns the plan's faults into message lines.
 * The writer and the reader share one quoting rule: only a field that starts with a quote or holds
 * a TAB or line break is quoted, and the reader treats a quote as special only at the start of a
 * field.
 */
#include "items/gridclipboard.h"
#include "items/itemtexts.h"

#include <QAbstractItemModel>

namespace {

// A quote inside a field, as in ab"c, is left plain, since the reader takes a quote that is not at
// a field's start as an ordinary character.
bool NeedsQuotes(const QString &field)
{
    return field.startsWith(QChar('"')) || field.contains(QChar('\t')) || field.contains(QChar('\n'))
           || field.contains(QChar('\r'));
}

bool IsControl(QChar ch) { return ch.unicode() < 32 || ch.unicode() == 127; }

} // namespace

// One cell with the text 5 gives just 5, while one empty cell keeps its line break, which ParseTsv
// reads as one row with one empty field where an empty text would give no rows.
QString CellsToTsv(const std::vector<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += QChar('\t');
            const QString &field = row.at(c);
            // A field holding a TAB is wrapped in quotes, and a field "x that starts with a quote
            // is written as """x with its quote doubled.
            if (NeedsQuotes(field))
                text += QChar('"') + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                        + QChar('"');
            else
                text += field;
        }
        text += QChar('\n');
    }
    // One cell goes without its line break, so that it pastes into a text
    // field as it is; an empty one keeps it, so that it still pastes.
    if (rows.size() == 1 && rows.front().size() == 1 && !rows.front().front().isEmpty())
        text.chop(1);
    return text;
}

std::vector<QStringList> ParseTsv(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool rowOpen = false;
    while (i < n) {
        rowOpen = true;
        // A quoted field: up to the quote that is followed by a separator,
        // a line break or the end; anything else is taken as it stands.
        if (text.at(i) == QChar('"') && field.isEmpty()) {
            QString quoted;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == QChar('"')) {
                    if (j + 1 < n && text.at(j + 1) == QChar('"')) {
                        quoted += QChar('"');
                        j += 2;
                        continue;
                    }
                    // A quote followed by anything else leaves closed false, and the whole field,
                    // opening quote included, is then read plainly below, so "ab"c gives the text
                    // "ab"c. A quote left open to the end is read the same way.
                    closed = j + 1 == n || text.at(j + 1) == QChar('\t') || text.at(j + 1) == QChar('\n')
                             || text.at(j + 1) == QChar('\r');
                    break;
                }
                quoted += text.at(j++);
            }
            if (closed) {
                field = quoted;
                // i now stands past the closing quote, on the separator or line break that the
                // code below handles.
                i = j + 1;
                if (i == n)
                    break;
            }
        }
        const QChar ch = text.at(i);
        if (ch == QChar('\t')) {
            row << field;
            field.clear();
            ++i;
        } else if (ch == QChar('\n') || ch == QChar('\r')) {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            rowOpen = false;
            // CR LF counts as one break, so text with Windows line ends gives no empty rows
            // between lines.
            i += ch == QChar('\r') && i + 1 < n && text.at(i + 1) == QChar('\n') ? 2 : 1;
        } else {
            field += ch;
            ++i;
        }
    }
    // A last row without a trailing break is still kept, while a trailing break has already closed
    // its row.
    if (rowOpen) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

std::vector<QStringList> RangeTexts(const QAbstractItemModel &model, int top, int left, int bottom,
                                    int right)
{
    std::vector<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList row;
        for (int c = left; c <= right; ++c)
            row << model.index(r, c).data(Qt::EditRole).toString();
        rows.push_back(row);
    }
    return rows;
}

QString PasteRefusal(const TColumnRule &columnRule, const QString &text, QString *normal)
{
    TColumnRule rule = columnRule;
    rule.Filter = rule.PasteFilter;
    // The copy's Filter is the paste filter, so a recycling total such as 12.50 passes a column
    // that is typed with digits only.
    if (text.size() > rule.MaxLength)
        return ItemTexts.RefusedTooLong.arg(rule.MaxLength);
    // Every character as if typed into the emptied cell.
    QString typed;
    for (const QChar ch : text) {
        // CharAllowed lets every character below 32 through for editing keys, and DEL is not among
        // those, so control characters are refused here first. The text grows as if typed, so a
        // number keeps to one minus sign and one separator.
        if (IsControl(ch) || !CharAllowed(rule, typed, ch, false))
            return IsControl(ch) ? ItemTexts.RefusedControl : ItemTexts.RefusedChar.arg(ch);
        typed += ch;
    }
    const std::optional<QString> checked = CheckCellText(rule, text);
    if (!checked)
        return ItemTexts.RefusedInvalid;
    if (normal)
        *normal = *checked;
    return {};
}

TPastePlan PlanPaste(const std::vector<QStringList> &rows, int atRow, int atCol, int rowCount,
                     int colCount, const std::function<TColumnRule(int col)> &rules)
{
    TPastePlan plan;
    if (atRow < 0 || atCol < 0)
        return plan;
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList &fields = rows[size_t(r)];
        for (int c = 0; c < fields.size(); ++c) {
            const int row = atRow + r, col = atCol + c;
            // Take a block of 3 rows and 2 columns placed at row 8 of a 10-row grid with room for
            // both columns: it keeps rows 8 and 9, counts the 2 cells of its third row in CutOff,
            // and gives Rows 2 and Cols 2.
            if (row >= rowCount || col >= colCount) {
                ++plan.CutOff;
                continue;
            }
            plan.Rows = std::max(plan.Rows, r + 1);
            plan.Cols = std::max(plan.Cols, c + 1);
            const TColumnRule rule = rules(col);
            QString normal;
            const QString refusal = PasteRefusal(rule, fields.at(c), &normal);
            if (refusal.isEmpty())
                plan.Cells.push_back({row, col, normal});
            else
                plan.Faults.push_back({row, col, fields.at(c), refusal, RuleHint(rule)});
        }
    }
    // A single fault clears every cell, so the paste writes nothing.
    if (!plan.Faults.empty())
        plan.Cells.clear();
    return plan;
}

QStringList PasteFaultLines(const std::vector<TPasteFault> &faults, const QAbstractItemModel &model,
                            int maxLines)
{
    QStringList lines;
    for (const TPasteFault &f : faults) {
        // With 25 faults and maxLines 20, the first 20 faults become lines and one more line
        // reports the 5 left over.
        if (lines.size() == maxLines) {
            lines << ItemTexts.MoreLines.arg(faults.size() - size_t(maxLines));
            break;
        }
        lines << ItemTexts.PasteFaultLine
                     .arg(f.Row + 1)
                     .arg(model.headerData(f.Col, Qt::Horizontal).toString(), f.Value, f.Reason, f.Accepts);
    }
    return lines;
}
