#pragma once
// The item grids' in-place cell editor and the delegate that makes it and
// routes its keys and focus changes to the grid.

#include "items/gridrules.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// The in-place cell editor: typed characters pass the column's CharAllowed.
class TCellEditor : public QLineEdit {
    Q_OBJECT
public:
    TCellEditor(const TColumnRule &rule, QWidget *parent);
    // Types text as keystrokes would, each character through the filter.
    void TypeText(const QString &text);
    const TColumnRule &Rule() const { return FRule; }
    // The red frame of an entry that failed its check.
    void SetRefused(bool refused);
    bool Refused() const { return FRefused; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    TColumnRule FRule;
    bool FRefused = false;
};

// Creates the cell editors and tells the grid of their keys and focus
// changes through its signals; the grid it edits for knows the delegate, not
// the other way round.
class TCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // rules: the rule of a model column, for the editor of a cell in it.
    TCellDelegate(QObject *grid, std::function<TColumnRule(int modelColumn)> rules);
    TCellEditor *Editor() const { return FEditor; }
    // The cell's text when the editor opened (Escape brings it back).
    QString OriginalText() const { return FOriginal; }
    // The cell the editor is open on.
    QPersistentModelIndex EditIndex() const { return FIndex; }
    // Whether the user changed the text since the editor opened (or since
    // SetOriginalText): a check's rewrite alone is no edit.
    bool Edited() const { return FEdited; }
    // The cell's text before the edit (typing in browse mode empties the
    // cell first); edited tells whether the text differs by the user's hand.
    void SetOriginalText(const QString &text, bool edited);
    void ForgetEditor();
    // The grid is going away: its editor's events are no longer told.
    void Detach() { FDetached = true; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    // Enter, Return, Up or Down in the editor.
    void EditorKeyPressed(int key);
    // Escape in the editor.
    void EditorEscaped();
    // The editor lost the focus.
    void EditorLeft(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<TColumnRule(int)> FRules;
    bool FDetached = false;
    mutable QPointer<TCellEditor> FEditor;
    mutable QString FOriginal;
    mutable QPersistentModelIndex FIndex;
    mutable bool FEdited = false;
};
