/*
 * Filters what the user can enter into an item grid cell and lets the grid follow each edit.
 * TCellEditor passes typed and composed characters through CharAllowed and strips control
 * characters from pasted text. TCellDelegate opens the editor, remembers the cell and its text,
 * commits after every edit, and turns Tab, Enter, the arrows, Escape and focus loss into signals.
 * ForgetEditor and Detach stop the delegate from reacting to an editor.
 */
#include "items/celleditor.h"


#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

void TCellEditor::SetRefused(bool refused)
{
    // Skipping an unchanged state keeps the style sheet from being reset on every keystroke.
    if (refused == FRefused)
        return;
    FRefused = refused;
    setStyleSheet(refused ? QStringLiteral("QLineEdit { border: 2px solid red; }") : QString());
}

TCellEditor::TCellEditor(const TColumnRule &rule, QWidget *parent)
    : QLineEdit(parent), FRule(rule)
{
    setFrame(false);
    // A refused entry is framed in red until the user changes it.
    connect(this, &QLineEdit::textEdited, this, [this] { SetRefused(false); });
    // Pasted text may bring line breaks and TABs, which no cell can hold:
    // the item files separate fields and lines with them.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText is called only when a control character is found, so its own textChanged finds
        // none and stops there. textEdited is emitted by hand because setText does not emit it;
        // that way the delegate commits the cleaned text.
        if (std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 32; })) {
            QString clean = text;
            clean.removeIf([](QChar ch) { return ch.unicode() < 32; });
            setText(clean);
            emit textEdited(clean);
        }
    });
}

void TCellEditor::TypeText(const QString &text)
{
    const QString before = this->text();
    // CharAllowed sees the text as it grows, and the selection is asked for anew each time because
    // an insert replaces it.
    for (QChar ch : text)
        if (CharAllowed(FRule, this->text(), ch, hasSelectedText()))
            insert(QString(ch));
    if (this->text() != before)
        emit textEdited(this->text());
}

void TCellEditor::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (!IsPrintableText(typed)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // A single character goes through QLineEdit's own handling; longer text from one key goes
    // through TypeText.
    if (typed.size() == 1) {
        if (CharAllowed(FRule, text(), typed.at(0), hasSelectedText()))
            QLineEdit::keyPressEvent(event);
        return;  // a refused character is dropped without a sound
    }
    TypeText(typed);
}

void TCellEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // A composed character passes the same filter as a typed one.
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        // The check text grows by each accepted character, and a selection counts only until the
        // first character is taken, since that character replaces it.
        QString taken, text = this->text();
        bool selection = hasSelectedText();
        for (QChar ch : commit)
            if (CharAllowed(FRule, text, ch, selection)) {
                taken += ch;
                text += ch;
                selection = false;
            }
        event->setCommitString(taken, event->replacementStart(), event->replacementLength());
    }
    QLineEdit::inputMethodEvent(event);
}

TCellDelegate::TCellDelegate(QObject *grid, std::function<TColumnRule(int)> rules)
    : QStyledItemDelegate(grid), FRules(std::move(rules))
{
}

QWidget *TCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem & /*option*/,
                                     const QModelIndex &index) const
{
    auto *editor = new TCellEditor(FRules(index.column()), parent);
    FEditor = editor;
    FOriginal = index.data(Qt::EditRole).toString();
    FIndex = index;
    FEdited = false;
    // Every keystroke updates the cell.
    auto *self = const_cast<TCellDelegate *>(this);
    connect(editor, &QLineEdit::textEdited, self, [self, editor] {
        self->FEdited = true;
        // commitData makes the view call setModelData, so the model changes on each keystroke.
        emit self->commitData(editor);
    });
    return editor;
}

void TCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() != text)  // keeps the caret while the cell follows the editor
        line->setText(text);
}

void TCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

bool TCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (FDetached || watched != FEditor)
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Returning true swallows the key, so neither the editor nor the view sees it.
            return true;  // Tab does not move between cells
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Up:
        case Qt::Key_Down:
            emit EditorKeyPressed(static_cast<QKeyEvent *>(event)->key());
            return true;
        case Qt::Key_Escape:
            emit EditorEscaped();
            return true;
        default:
            return false;
        }
    case QEvent::FocusOut:
        emit EditorLeft(static_cast<QFocusEvent *>(event)->reason());
        // Returning false lets the editor still handle losing the focus.
        return false;
    default:
        return false;
    }
}

void TCellDelegate::SetOriginalText(const QString &text, bool edited)
{
    FOriginal = text;
    FEdited = edited;
}

void TCellDelegate::ForgetEditor()
{
    FEditor = nullptr;
    FIndex = QPersistentModelIndex();
}
