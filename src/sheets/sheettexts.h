/*
 * Lists every text of spreadsheet import and export once, as X(name, English default) entries. The
 * list is handed to QV27K_DECLARE_TEXTS here and to QV27K_DEFINE_TEXTS in sheettexts.cpp. A text
 * added as one more X line therefore reaches both.
 */
#pragma once
// The texts of spreadsheet import and export: the table choice, file filters,
// results and the import's error lists.
// Program-wide, replaced by the language file's section "Sheet Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// The %n marks are filled by the caller. In CellLine and NoteLine, %1 is the file line, %2 the
// column's title or position, %3 the cell's value and %4 what the column accepts, the four fields
// of a TCellError. In NotCsv, %2 is the line with the quote out of place. The ampersand in
// TableLabel marks the label's shortcut letter for Qt. An entry written over two source lines is
// one text, joined as adjacent string literals. Every line but the last ends in a backslash, so a
// new entry keeps one.
#define QV27K_SHEET_TEXTS(X)                                                                                     \
    X(ExportTitle, "Export")                                                                                     \
    X(ImportTitle, "Import")                                                                                     \
    X(TableLabel, "&Table:")                                                                                     \
    X(TablePLU, "PLU")                                                                                           \
    X(TableDept, "Departments")                                                                                  \
    X(TableRecy, "Recycling")                                                                                    \
    X(CsvFilter, "CSV files (*.csv)")                                                                            \
    X(XlsxFilter, "Excel workbooks (*.xlsx)")                                                                    \
    X(AllFilter, "All files (*)")                                                                                \
    X(ImportedResult, "%1 rows of the %2 table imported from %3")                                                \
    X(ImportedNotedResult, "%1 rows of the %2 table imported from %3; cells taken as they are: %4")             \
    X(ExportedResult, "%1 rows of the %2 table exported to %3")                                                  \
    X(ReportExportedResult, "%1 exported to %2")                                                                 \
    X(NoReportShown, "No report is shown: Show one first.")                                                      \
    X(RefusedText, "\"%1\" was not imported; nothing was changed. Cells that are not valid: %2")                 \
    X(NotedText, "\"%1\" was imported. Cells holding values that cannot be typed into the grid but that the "  \
                 "item file and the register keep were taken as they are: %2")                                   \
    X(RefusedMessage, "\"%1\" was not imported; nothing was changed. Cells that are not valid:")                 \
    X(CellLine, "line %1, %2: \"%3\" (%4)")                                                                      \
    X(NoteLine, "line %1, %2: \"%3\" (typed into the grid: %4)")                                                \
    X(MoreCells, "and %1 more")                                                                                \
    X(ColumnNumber, "column %1")                                                                                 \
    X(EachColumnOnce, "each column once")                                                                        \
    X(TitleOfTable, "a title of the table: %1")                                                                  \
    X(ItemNumber, "an item number from 1 to %1, each once")                                                      \
    X(AtMostItems, "at most %1 lines of items")                                                                  \
    X(NoSuchColumn, "nothing: the table has %1 columns")                                                         \
    X(NoControlChars, "no control characters")                                                                   \
    X(NotCsv, "\"%1\" is not a CSV file: line %2 has a quote out of place (a field holding quotes is put in "    \
              "quotes, each of its quotes doubled), or one that is never closed")                                 \
    X(OutOfMemory, "Cannot read \"%1\": out of memory")                                                          \
    X(CannotOpen, "Cannot open file \"%1\". %2")                                                                 \
    X(CannotRead, "Cannot read file \"%1\". %2")

// Declares TSheetTexts and SheetTexts from the same list the definition in sheettexts.cpp uses, so
// the names declared and defined always agree.
QV27K_DECLARE_TEXTS(TSheetTexts, SheetTexts, QV27K_SHEET_TEXTS)
