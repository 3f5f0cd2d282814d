#pragma once
// A table as a spreadsheet gets it: column titles, rows of cell texts and an
// optional footer row (sums). The pages and commands that own the data fill
// it; the CSV and XLSX writers (src/sheets) read it. A number column holds
// numbers written with the decimal separator of the user; the XLSX writer
// stores those cells as numbers, shown with the column's decimals or the
// text's, whichever are more (other texts stay text).

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TSheetColumn {
    QString Title;
    // -1: text; 0: whole numbers; n > 0: numbers shown with n decimals.
    int Decimals = -1;
    bool IsNumber() const { return Decimals >= 0; }
};

struct TSheetData {
    QString Name;  // the worksheet's name
    // The columns; when no column has a title there is no title row.
    QList<TSheetColumn> Columns;
    QList<QStringList> Rows;
    // Rows (indexes into Rows) drawn bold, such as a report's title line.
    QList<int> BoldRows;
    // The footer row under the table (bold); empty for none.
    QStringList Footer;
    // The separator the number texts are written with (the run's).
    QChar DecimalSeparator = QLatin1Char('.');

    QStringList Titles() const;
};

// The number a cell text holds, read with the decimal separator sep (a
// leading '*' of the till roll's money is dropped); nullopt for text.
std::optional<double> SheetNumber(const QString &text, QChar sep);
// The decimals a number text is written with (digits after sep).
int TextDecimals(const QString &text, QChar sep);
