#include "GridMemoEdit.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridEditing.h"
#include "GridEditors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace {

bool IsPrintable(const QKeyEvent* event) {
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(127) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Every kind of line break as the editor's own "\n".
QString ToEditorBreaks(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QChar(0x2029), u'\n');
    s.replace(QChar(0x2028), u'\n');
    return s;
}

} // namespace

GridMemoEdit::GridMemoEdit(GridEditing& editing, QWidget* parent)
    : QPlainTextEdit(parent), m_editing(editing) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    document()->setDocumentMargin(1);
    connect(this, &QPlainTextEdit::textChanged, this, &GridMemoEdit::growCell);
    hide();
}

void GridMemoEdit::Open(TEditorType type, const QString& cell, bool multiLine, bool wordWrap,
                        bool rightAligned) {
    m_type = type;
    LookupEnabled = type != etPassword;
    // A cell that already holds line breaks keeps them all, whatever the grid's option says:
    // editing its first line alone would lose the rest.
    m_multiLine = multiLine || cell.contains(u'\r') || cell.contains(u'\n');
    // A new line is written the way the cell already breaks its lines; CR LF in a cell that
    // had one line.
    if (cell.contains(QLatin1String("\r\n")))
        m_lineBreak = QStringLiteral("\r\n");
    else if (cell.contains(u'\r'))
        m_lineBreak = QStringLiteral("\r");
    else if (cell.contains(u'\n'))
        m_lineBreak = QStringLiteral("\n");
    else
        m_lineBreak = QStringLiteral("\r\n");
    m_wordWrap = wordWrap;
    setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(rightAligned ? Qt::AlignRight : Qt::AlignLeft);
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document()->setDefaultTextOption(option);
    setAcceptDrops(type == etText);
    setContextMenuPolicy(type == etText ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    SetCellText(cell);
}

void GridMemoEdit::SetCellText(const QString& cell) {
    m_original = cell;
    const bool blocked = blockSignals(true);
    setPlainText(ToEditorBreaks(cell));
    blockSignals(blocked);
    document()->setModified(false);
    moveCursor(QTextCursor::End);
}

QString GridMemoEdit::CellText() const {
    if (!document()->isModified())
        return m_original;
    QString text = ToEditorBreaks(toPlainText());
    text.replace(u'\n', m_lineBreak);
    return text;
}

int GridMemoEdit::limit() const {
    return EditorLengthLimit(m_editing.TextEditor().LengthLimit, m_editing.Data().MaxEditLength);
}

bool GridMemoEdit::InsertText(const QString& inserted, bool typed) {
    QString piece = ToEditorBreaks(inserted);
    if (!m_multiLine)
        piece.replace(u'\n', u' ');
    piece = InEditorCase(std::move(piece), m_type, typed);
    QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    if (limit() > 0 && TextLength() - selected + piece.size() > limit())
        return false;
    cursor.insertText(piece);
    if (m_type == etMixedCase) {
        const int caret = cursor.position();
        const QString capitalised = ExtUtil::Capitalize(toPlainText());
        if (capitalised != toPlainText()) {
            QTextCursor all(document());
            all.select(QTextCursor::Document);
            all.insertText(capitalised);
            cursor.setPosition(std::min(caret, TextLength()));
        }
    }
    setTextCursor(cursor);
    return true;
}

// Moving the caret one line further would leave the text: it stands on its edge line.
bool GridMemoEdit::caretOnEdgeLine(bool first) const {
    QTextCursor probe = textCursor();
    probe.clearSelection();
    const int before = probe.position();
    const bool moved = probe.movePosition(first ? QTextCursor::Up : QTextCursor::Down);
    return !moved || probe.position() == before;
}

void GridMemoEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        LookupEnabled = false;
    else if (!enter && key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up &&
             key != Qt::Key_Down)
        LookupEnabled = true;
    if (enter && (mods & Qt::ControlModifier)) {
        // Ctrl+Enter starts a new line where cells hold several; elsewhere it does nothing.
        if (m_multiLine)
            InsertText(QStringLiteral("\n"), true);
        event->accept();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(mods & Qt::ControlModifier) &&
        !caretOnEdgeLine(key == Qt::Key_Up)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (m_editing.EditorKey(this, event))
        return;
    if (enter) {
        // Shift+Enter and the like never put a line separator into the text.
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        bool allow = true;
        if (m_editing.OnClipboardPaste)
            m_editing.OnClipboardPaste(allow);
        if (allow)
            InsertText(QApplication::clipboard()->text(), false);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        bool allow = true;
        auto& handler = event->matches(QKeySequence::Copy) ? m_editing.OnClipboardCopy
                                                           : m_editing.OnClipboardCut;
        if (handler)
            handler(allow);
        if (allow)
            QPlainTextEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    if (IsPrintable(event)) {
        if (!InsertText(event->text(), true))
            QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GridMemoEdit::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || !IsPrintable(event))
        return;
    if (LookupEnabled && m_editing.Lookup && m_type != etPassword && !HasSelection())
        completeFromItems();
}

// The first item that begins with the text up to the caret adds its rest after the caret,
// selected, so that typing on replaces it. Only with nothing after the caret: completing in
// the middle would either lose the text that follows or wedge the rest of an item into it.
void GridMemoEdit::completeFromItems() {
    const QString text = toPlainText();
    const int caret = CursorPosition();
    if (caret == 0 || caret != int(text.size()))
        return;
    const Qt::CaseSensitivity cs =
        m_editing.LookupCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& entry : m_editing.Data().LookupItems) {
        QString item = ToEditorBreaks(entry);
        if (!m_multiLine)
            item.replace(u'\n', u' ');
        if (!item.startsWith(text, cs))
            continue;
        QString rest = item.mid(text.size(), 255);
        if (limit() > 0)
            rest.truncate(std::max(0, limit() - caret));
        if (rest.isEmpty())
            return;
        QTextCursor cursor = textCursor();
        cursor.insertText(rest);
        cursor.setPosition(caret);
        cursor.setPosition(caret + int(rest.size()), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return;
    }
}

void GridMemoEdit::inputMethodEvent(QInputMethodEvent* event) {
    // A committed text passes the same filters as typed characters.
    if (!event->commitString().isEmpty()) {
        const QString commit = event->commitString();
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
        InsertText(commit, true);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool GridMemoEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void GridMemoEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        InsertText(source->text(), false);
}

void GridMemoEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    QStringList& items = m_editing.Data().LookupItems;
    if (m_editing.LookupHistory && m_type != etPassword) {
        const QString text = CellText();
        if (!text.isEmpty() && !items.contains(text))
            items.append(text);
    }
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// The row grows with the lines and, where lines do not wrap, the column with the widest line,
// so that all of the text stays in sight. Neither shrinks while the edit lasts.
void GridMemoEdit::growCell() {
    ExtGridData& d = m_editing.Data();
    if (!isVisible())
        return;
    TExtStringGrid& grid = m_editing.Grid();
    bool grown = false;
    const int margin = 2 * int(document()->documentMargin()) + 2;
    if (d.SizeWhileTyping.Height) {
        const int row = grid.Row();
        const int lines = std::max(1, int(document()->size().height()));
        const int wanted = lines * fontMetrics().lineSpacing() + margin;
        if (wanted > d.RowHeights(row)) {
            d.SetRowHeights(row, std::min(wanted, 4096));
            grown = true;
        }
    }
    if (d.SizeWhileTyping.Width && !m_wordWrap) {
        const int col = grid.Col();
        int widest = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            widest = std::max(widest, fontMetrics().horizontalAdvance(b.text()));
        const int wanted = widest + margin + 6;
        if (wanted > d.ColWidths(col)) {
            d.SetColWidths(col, std::min(wanted, 4096));
            grown = true;
        }
    }
    if (grown)
        grid.SetInplaceEditor(this);
}
