#pragma once
// The spreadsheet commands of the manager: File > Import... and Export...
// (one item table from or to a CSV file, or to an XLSX workbook) and the
// Export button of the report pages (the report shown, or the summary, to
// an XLSX workbook or a CSV file). The dialogs are replaceable for tests.

#include "sheets/itemsheets.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QPlainTextEdit;
class TItemFileCommands;
class TReportForm;
struct TCommandHost;

// Asks which table (and, for Export, shows the formats in the file dialog).
class TSheetTableDlg : public QDialog {
    Q_OBJECT
public:
    TSheetTableDlg(QWidget *parent, const QString &caption);
    QComboBox *cbTable;
    TSheetTable Table() const;
};

// The cells an import refused (or took with a note), in a list that scrolls
// when it is long.
class TCellErrorsDlg : public QDialog {
    Q_OBJECT
public:
    TCellErrorsDlg(QWidget *parent, const QString &text, const QStringList &cells);
    QPlainTextEdit *memCells;
};

class TSheetCommands : public QObject {
    Q_OBJECT
public:
    // host: the window (parent of the dialogs), its tables and grids and its
    // status bar; files: the tables' history and the check of an open cell.
    // Both must outlive the commands.
    TSheetCommands(const TCommandHost &host, TItemFileCommands &files, QObject *parent);

    void ImportItemClick();
    void ExportItemClick();
    // The page's report shown (or its summary) to a file the user names.
    void ExportReport(TReportForm &page);

    // The table and file of an Import (import true) or Export; false for Cancel.
    std::function<bool(bool import, TSheetTable &table, QString &path)> ChooseTableFile;
    // The file a report goes to ("" for Cancel); suggested: a name for it.
    std::function<QString(const QString &suggested)> GetReportFileName;
    // A refused import: the message and one line a bad cell.
    std::function<void(const QString &text, const QStringList &cells)> ShowCellErrors;
    // An import that took cells a user could not type: the message and one
    // line a cell.
    std::function<void(const QString &text, const QStringList &cells)> ShowCellNotes;
    std::function<void(const QString &text)> ShowError;
    // Puts an import's checked rows in place: the one change an import
    // makes, one step of the tables' undo history.
    std::function<void(const TImportedRows &rows)> ApplyRows;

private:
    bool ChooseTable(bool import, TSheetTable &table, QString &path);
    bool RunFileWork(const std::function<void()> &work);
    QWidget *Window() const;
    const TCommandHost &FHost;
    TItemFileCommands &FFiles;
};

// Creates the commands (a child of the host's window), connects File >
// Import... and Export... and enables them.
TSheetCommands *ConnectSheetCommands(const TCommandHost &host, TItemFileCommands &files, QAction *importItem,
                                     QAction *exportItem);
