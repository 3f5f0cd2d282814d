#pragma once
// A read-only window of the program's own for a text file (the memory dump's
// TEMP.LOG) where the desktop has no program for text files: monospaced,
// with a find line (Ctrl+F, Enter for the next match), and the file's name in
// the title and above the text.

#include <QDialog>

class TRunContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TTextViewer : public QDialog {
    Q_OBJECT
public:
    // context: the settings file its size is kept in.
    explicit TTextViewer(const TRunContext &context, QWidget *parent = nullptr);

    // Loads the file (a file that cannot be read shows why, in the window).
    void ShowFile(const QString &path);
    // Finds text from the cursor on, wrapping at the end; false when absent.
    bool FindNext(const QString &text);

    QLabel *FileLabel;
    QPlainTextEdit *Text;
    QLineEdit *FindEdit;
};
