/*
 * Shows a text file read-only in a separate, non-modal dialog, in a fixed-pitch font without
 * wrapping, with a find box. ShowFile loads the file and brings the window forward. A read failure
 * is shown as the text itself. Enter in the find box calls FindNext, which searches forward and
 * wraps round to the top. A miss outlines the box in red until the next edit.
 */
#include "transfer/textviewer.h"

#include "base/runcontext.h"

#include "base/dialoglook.h"
#include "transfer/transfertexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

TTextViewer::TTextViewer(const TRunContext &context, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextViewer"));
    SetListDialogLook(this, QStringLiteral("TextViewer"), context.SettingsFile());
    setWindowModality(Qt::NonModal);  // beside the main window, not over it
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font may not really be fixed-pitch; the families listed are then tried in
    // order, with TypeWriter as the final hint.
    if (!QFontInfo(fixed).fixedPitch()) {
        // no desktop settings (a bare X server): ask the font matcher
        fixed.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                           QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                           QStringLiteral("monospace")});
        fixed.setStyleHint(QFont::TypeWriter);
    }
    Text->setFont(fixed);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(TransferTexts.FindPlaceholder);
    FindEdit->setClearButtonEnabled(true);
    auto *close = new QPushButton(TransferTexts.CloseButton, this);
    // Without auto-default, Close never becomes the default button, so Enter in the find box
    // searches instead of closing the dialog.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] {
        if (!FindNext(FindEdit->text()))
            FindEdit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; }"));
    });
    // Any edit clears the red miss outline.
    connect(FindEdit, &QLineEdit::textEdited, this, [this] { FindEdit->setStyleSheet(QString()); });
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        FindEdit->setFocus();
        FindEdit->selectAll();
    });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FindEdit, 1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(Text, 1);
    layout->addLayout(bottom);
}

void TTextViewer::ShowFile(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    setWindowTitle(QFileInfo(path).fileName());
    FileLabel->setText(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Text->setPlainText(TransferTexts.CannotRead.arg(name, file.errorString()));
    else
        Text->setPlainText(QString::fromLatin1(file.readAll()));
    // Starts at the top, so the first search begins at the start of the file.
    Text->moveCursor(QTextCursor::Start);
    show();
    raise();
    activateWindow();
}

bool TTextViewer::FindNext(const QString &text)
{
    // An empty search counts as a miss, so Enter on an empty box also turns it red.
    if (text.isEmpty())
        return false;
    if (Text->find(text))
        return true;
    // A second search runs from the top; false means the text occurs nowhere in the file.
    Text->moveCursor(QTextCursor::Start);  // wrap round to the top
    return Text->find(text);
}
