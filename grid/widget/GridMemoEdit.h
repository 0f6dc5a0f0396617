// The grid's multi-line text editor: opened instead of the one-line editor for the text types
// when the grid wraps words or its cells hold several lines. Enter writes the text back and
// advances like the one-line editor; Ctrl+Enter starts a new line in a grid with multi-line
// cells; Up and Down move within the text and leave the cell only from its first or last line.
// The cell's own line breaks (CR LF or CR) are what a new line is written back as. Like the
// one-line editor it completes what is typed from LookupItems and, with LookupHistory, adds
// what it leaves to them.
#pragma once

#include "ExtGridOptions.h"

#include <QPlainTextEdit>

class GridEditing;

class GridMemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GridMemoEdit(GridEditing& editing, QWidget* parent);
    // Loads a cell. multiLine lets the text hold line breaks; wordWrap wraps it at the width.
    void Open(TEditorType type, const QString& cell, bool multiLine, bool wordWrap,
              bool rightAligned);
    // The text to store: the cell as it was when nothing was changed, else the edited text
    // with the cell's line breaks.
    QString CellText() const;
    // Shows a cell text (again, after a refused value), the caret at its end; the editor
    // counts as unchanged until the user changes it.
    void SetCellText(const QString& cell);
    TEditorType Type() const { return m_type; }
    int CursorPosition() const { return textCursor().position(); }
    int TextLength() const { return int(toPlainText().size()); }
    bool HasSelection() const { return textCursor().hasSelection(); }
    // Inserts text at the caret as if typed, through the type's filters; false when refused.
    bool InsertText(const QString& text, bool typed);
    // Backspace and Delete switch completion off until another key is typed.
    bool LookupEnabled = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool caretOnEdgeLine(bool first) const;
    int limit() const;
    void growCell();
    void completeFromItems();
    GridEditing& m_editing;
    TEditorType m_type = etText;
    bool m_multiLine = false;
    bool m_wordWrap = false;
    QString m_original;
    QString m_lineBreak = QStringLiteral("\r\n");
};
