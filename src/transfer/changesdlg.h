#pragma once
// The window that lists a download's changes: what "Preview changes" found
// the download would write, or what the verification found different after
// it. One line a field (item, field, the register's value, the new value)
// in a table that the keyboard moves through, the count line below it;
// Escape or Close closes it.

#include <QDialog>

class TRunContext;
class QLabel;
class QPushButton;
class QTableWidget;
struct TChangeList;

class TChangesDlg : public QDialog {
    Q_OBJECT
public:
    // context: the settings file its size is kept in.
    explicit TChangesDlg(const TRunContext &context, QWidget *parent = nullptr);

    // Fills the table and the count line; caption names what was compared.
    void SetChanges(const QString &caption, const TChangeList &list, const QString &countLine);

    QTableWidget *ChangesTable;
    QLabel *CountLabel;
    QPushButton *CloseBtn;
};
