/*
 * Runs the in-place edit of one grid. ShowEditor checks the grid options and the cell, asks the
 * data for the cell's editor type, remembers the cell's text, and lets loadEditor fill the
 * matching editor (each is created on first use) before showing it over the cell. Keys reach
 * EditorKey, focus loss reaches EditorFocusLost, and a change of current cell reaches
 * CellChanging; all three close through CloseEditor. CloseEditor writes the value, runs
 * ValidateCell against the remembered text, and records a one-step undo that RestoreCellText
 * replays. m_active, m_type and m_closing are shared by all these paths: m_closing stops reentry
 * while an editor is being written or torn down.
 */
#include "GridEditing.h"
#include "GridMoveFeedback.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridColor.h"
#include "GridDragDrop.h"
#include "GridEditors.h"
#include "GridMemoEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTime>
#include <algorithm>

namespace {

// Relies on the enumerators from etNumeric to etPassword being declared one after another, so the
// range test covers every type between them.
bool IsTextType(TEditorType t) {
    return t == etText || (t >= etNumeric && t <= etPassword) || t == etLowerCase ||
           t == etUpperCase;
}

// The text types that may span several lines: not passwords, not numbers.
bool IsMemoType(TEditorType t) {
    return t == etText || t == etUpperCaseTyped || t == etMixedCase || t == etLowerCase ||
           t == etUpperCase;
}

// These four types share TGridSpin; loadEditor maps them to sptNormal, sptFloat, sptTime and
// sptDate.
bool IsSpinType(TEditorType t) {
    return t == etSpinEdit || t == etFloatSpin || t == etTimeSpin || t == etDateSpin;
}

// For time cells the date part is always today, because only the time is read from the text. The
// forms with seconds are tried before the minute-only ones. A cell that fits none, or a date cell
// that Dates rejects with EExtGridError, opens at the current date and time instead of failing.
QDateTime CellDateTime(ExtGridData& data, int realCol, int row, bool time) {
    const QString text = data.Cells(realCol, row).trimmed();
    if (time) {
        // The time spin writes the locale's form; the picker and older cells "HH:mm:ss".
        if (const QTime t = TExtSpinEdit::ReadTime(text); t.isValid())
            return QDateTime(QDate::currentDate(), t);
        for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
            const QTime t = QTime::fromString(text, QLatin1String(format));
            if (t.isValid())
                return QDateTime(QDate::currentDate(), t);
        }
        return QDateTime::currentDateTime();
    }
    try {
        return data.Dates(realCol, row);
    } catch (const EExtGridError&) {
        return QDateTime::currentDateTime();
    }
}

} // namespace

// Parented to the grid, so Qt deletes this object with it. Both the grid and its viewport are
// filtered, because keys arrive at the grid and mouse and drop events at the viewport. While a
// header move scrolls the grid, each scroll step redraws the landing arrows at the mouse position.
GridEditing::GridEditing(TExtStringGrid& grid)
    : QObject(&grid), m_grid(grid), m_viewport(grid.viewport()) {
    m_grid.installEventFilter(this);
    m_viewport->installEventFilter(this);
    m_dragDrop = new GridDragDrop(*this);
    m_moveFeedback = new GridMoveFeedback(grid);
    m_moveFeedback->OnScrolled = [this](const QPoint& pos) { showMoveArrows(pos); };
}

GridEditing::~GridEditing() {
    // The filters go first so that no event reaches this object while it is half destroyed.
    m_grid.removeEventFilter(this);
    m_viewport->removeEventFilter(this);
    delete m_moveFeedback;
    // With m_closing set and m_active cleared, a focus loss caused by deleting the focused editor
    // returns early in EditorFocusLost and writes nothing.
    m_closing = true;
    m_active = nullptr;
    // The editors refer to this object: they go first.
    delete m_textEditor;
    delete m_memo;
    delete m_spin;
    delete m_combo;
    delete m_date;
    delete m_check;
    delete m_editBtn;
    delete m_unit;
    delete m_button;
}

ExtGridData& GridEditing::Data() const {
    return m_grid.Data();
}

// The real data column behind the grid's current display column.
int GridEditing::CurrentDataCol() const {
    return m_grid.Data().CurrentDataColumn();
}

// --- editors ---------------------------------------------------------------------------------

TExtInplaceEdit& GridEditing::TextEditor() {
    // Every editor is created lazily here, with the viewport as parent, and is then reused for
    // every later edit.
    if (!m_textEditor)
        m_textEditor = new TExtInplaceEdit(*this, m_grid.viewport());
    return *m_textEditor;
}

GridMemoEdit& GridEditing::MemoEditor() {
    if (!m_memo)
        m_memo = new GridMemoEdit(*this, m_grid.viewport());
    return *m_memo;
}

TGridSpin& GridEditing::SpinEditor() {
    if (!m_spin)
        m_spin = new TGridSpin(*this, m_grid.viewport());
    return *m_spin;
}

TGridCombo& GridEditing::ComboEditor() {
    if (!m_combo)
        m_combo = new TGridCombo(*this, m_grid.viewport());
    return *m_combo;
}

TGridDatePicker& GridEditing::DateEditor() {
    if (!m_date)
        m_date = new TGridDatePicker(*this, m_grid.viewport());
    return *m_date;
}

TGridCheckBox& GridEditing::CheckEditor() {
    if (!m_check)
        m_check = new TGridCheckBox(*this, m_grid.viewport());
    return *m_check;
}

TGridEditBtn& GridEditing::EditBtnEditor() {
    if (!m_editBtn)
        m_editBtn = new TGridEditBtn(*this, m_grid.viewport());
    return *m_editBtn;
}

TGridUnitEditBtn& GridEditing::UnitEditor() {
    if (!m_unit)
        m_unit = new TGridUnitEditBtn(*this, m_grid.viewport());
    return *m_unit;
}

TGridButton& GridEditing::ButtonEditor() {
    if (!m_button)
        m_button = new TGridButton(*this, m_grid.viewport());
    return *m_button;
}

// --- the edit --------------------------------------------------------------------------------

bool GridEditing::canEditCurrent() {
    ExtGridData& d = Data();
    // Refuses cells in the fixed columns and rows, the fixed right columns, the footers, and rows
    // past the end. Cells with a check or radio, and cells the data marks fixed, are refused as
    // well.
    if (!(m_grid.Options() & TExtStringGrid::goEditing))
        return false;
    const int col = m_grid.Col();
    const int row = m_grid.Row();
    if (col < d.FixedCols() || row < d.FixedRows() || row >= d.RowCount() ||
        col >= d.ColCount() - d.FixedRightCols() || row >= d.RowCount() - d.FixedFooters())
        return false;
    const int realCol = d.DataColumnIndex(col);
    if (d.IsFixed(realCol, row) || d.HasCheckOrRadio(realCol, row))
        return false;
    return d.IsEditable(realCol, row);
}

bool GridEditing::ShowEditor(const QString& typed) {
    // An open editor is kept as it is: nothing is reloaded and the typed text is not applied.
    if (m_active)
        return true;
    if (!canEditCurrent())
        return false;
    ExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = m_grid.Row();
    TEditorType type = etText;
    d.GetCellEditor(realCol, row, type);
    // Relies on the enum order: types declared after etFloatEditButton have no editor here.
    if (type == etNone || type > etFloatEditButton)
        return false;
    m_type = type;
    // SavedCellText feeds the undo and m_rememberedText feeds ValidateCell. Both start from the
    // same text, and any earlier undo is dropped.
    SavedCellText = d.Cells(realCol, row);
    m_undoable = false;
    m_rememberedCell = QPoint(realCol, row);
    m_rememberedText = SavedCellText;
    loadEditor();
    m_grid.MakeCellVisible(m_grid.Col(), m_grid.Row());
    m_grid.SetInplaceEditor(m_active);
    // Only the button editor gets a geometry here: the cell rectangle grown by one pixel on every
    // side.
    if (m_type == etButton)
        m_active->setGeometry(m_grid.CellRect(m_grid.Col(), m_grid.Row()).adjusted(-1, -1, 1, 1));
    m_active->setFocus(Qt::OtherFocusReason);
    // A pending click point puts the caret where the user clicked, mapped from viewport
    // coordinates into the editor. The mask selection below is then skipped.
    const bool clicked = m_caretPending;
    if (m_caretPending) {
        m_caretPending = false;
        QLineEdit* edit = qobject_cast<QLineEdit*>(m_active);
        if (!edit && m_active == m_combo && m_combo->isEditable())
            edit = m_combo->lineEdit();
        if (edit)
            edit->setCursorPosition(
                edit->cursorPositionAt(edit->mapFrom(m_grid.viewport(), m_caretPoint)));
        else if (m_active == m_memo)
            m_memo->setTextCursor(
                m_memo->cursorForPosition(m_memo->viewport()->mapFrom(m_viewport, m_caretPoint)));
    }
    // With a mask, improved mask selection selects the first character so that typing overwrites
    // it.
    if (m_active == m_textEditor && !m_textEditor->Mask().IsEmpty() && !clicked &&
        d.Navigation.ImproveMaskSel)
        m_textEditor->setSelection(0, 1);
    // The typed text is sent as a key press with key code 0 after select-all, so it replaces the
    // loaded text instead of being inserted into it.
    if (!typed.isEmpty()) {
        QWidget* target = qobject_cast<QLineEdit*>(m_active);
        if (!target && m_active == m_combo && m_combo->isEditable())
            target = m_combo->lineEdit();
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->selectAll();
        if (m_active == m_memo) {
            m_memo->selectAll();
            target = m_memo;
        }
        if (target) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(target, &key);
        }
    }
    if (m_type == etComboList || m_type == etComboEdit) {
        if (d.MouseActions.DirectComboDrop)
            m_combo->showPopup();
    }
    return true;
}

void GridEditing::loadEditor() {
    ExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = m_grid.Row();
    const QString cell = d.Cells(realCol, row);
    // A text type opens the multi-line editor only with no mask, a type allowed by IsMemoType, and
    // word wrap or multi-line cells. Otherwise it opens the one-line editor. Only taRightJustify
    // changes the alignment; every other alignment edits left-aligned.
    if (IsTextType(m_type)) {
        QString mask;
        if (OnGetEditMask)
            OnGetEditMask(realCol, row, mask);
        TAlignment alignment = taLeftJustify;
        d.GetCellAlignment(realCol, row, alignment);
        if (mask.isEmpty() && IsMemoType(m_type) && (d.WordWrap || d.Multilinecells)) {
            GridMemoEdit& e = MemoEditor();
            e.Open(m_type, cell, d.Multilinecells, d.WordWrap, alignment == taRightJustify);
            takeCellColors(e, realCol, row);
            m_active = &e;
            return;
        }
        TExtInplaceEdit& e = TextEditor();
        takeCellColors(e, realCol, row);
        e.SetType(m_type);
        e.setAlignment(alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        e.SetEditMask(mask);
        e.LoadCellText(cell);
        m_active = &e;
    } else if (IsSpinType(m_type)) {
        TGridSpin& e = SpinEditor();
        const TExtSpinType kind = m_type == etFloatSpin  ? sptFloat
                                  : m_type == etTimeSpin ? sptTime
                                  : m_type == etDateSpin ? sptDate
                                                         : sptNormal;
        e.SetSpinType(kind);
        bool ok = false;
        switch (kind) {
        case sptNormal: {
            // An unreadable cell opens at MinValue.
            const qlonglong v = cell.trimmed().toLongLong(&ok);
            e.SetValue(ok ? v : e.MinValue);
            break;
        }
        case sptFloat: {
            // A comma is read as the decimal point, so "3,5" opens at 3.5.
            double v = QString(cell).replace(u',', u'.').trimmed().toDouble(&ok);
            e.SetFloatValue(ok ? v : double(e.MinValue));
            break;
        }
        case sptDate:
            e.SetDateValue(CellDateTime(d, realCol, row, false));
            break;
        default:
            e.SetTimeValue(CellDateTime(d, realCol, row, true));
            break;
        }
        m_active = &e;
    } else if (m_type == etComboEdit || m_type == etComboList) {
        TGridCombo& e = ComboEditor();
        // Signals stay blocked while the combo is filled and positioned, so setting the opening
        // item does not reach OnComboChange.
        e.blockSignals(true);
        e.clear();
        e.setEditable(m_type == etComboEdit);
        e.addItems(d.ComboItems());
        if (m_type == etComboList) {
            int index = e.findText(cell);
            // A value not in the list opens on the data's default item, or on item 0 when there is
            // none. The min with count-1 clamps this: a default of 5 with three items gives index
            // 2, and an empty list gives -1, meaning no item.
            if (index < 0)
                index = d.ComboDefaultIndex() < 0 ? 0 : d.ComboDefaultIndex();
            e.setCurrentIndex(std::min(index, e.count() - 1));
        } else {
            // In the edit style an unknown value gives index -1 but stays visible as the edit
            // text.
            e.setCurrentIndex(e.findText(cell));
            e.setEditText(cell);
        }
        e.blockSignals(false);
        if (d.Navigation.AutoComboDropSize)
            e.FitDropDownWidth();
        m_active = &e;
    } else if (m_type == etEditButton || m_type == etNumEditButton || m_type == etFloatEditButton) {
        TGridEditBtn& e = EditBtnEditor();
        e.Type = m_type;
        e.setText(cell);
        m_active = &e;
    } else if (m_type == etUnitEditButton) {
        TGridUnitEditBtn& e = UnitEditor();
        e.SplitCellText(cell);
        m_active = &e;
    } else if (m_type == etCheckBox) {
        TGridCheckBox& e = CheckEditor();
        e.setText(cell);
        // The check box always opens unchecked, whatever the cell holds.
        e.setChecked(false);
        m_active = &e;
    } else if (m_type == etDatePicker || m_type == etDateUpDown || m_type == etTimePicker) {
        TGridDatePicker& e = DateEditor();
        e.Open(m_type, CellDateTime(d, realCol, row, m_type == etTimePicker));
        m_active = &e;
    } else {
        // Every type not matched above, etButton among them, opens the button editor.
        TGridButton& e = ButtonEditor();
        e.setText(cell);
        m_active = &e;
    }
}

// The text editors look like the cell they edit: the background and text colours the grid
// paints it with (bands, OnGetCellColor), the grid's own where the cell has none.
void GridEditing::takeCellColors(QWidget& editor, int realCol, int row) {
    TColor brush = m_grid.Color();
    TColor text = m_grid.FontColor();
    QFont font = m_grid.font();
    // The grid's own colour and font colour are the defaults that GetCellColor may override. A
    // colour that ColorToQColor reports as invalid leaves the viewport palette's entry.
    Data().GetCellColor(realCol, row, 0, brush, font, text);
    QPalette palette = m_grid.viewport()->palette();
    if (const QColor base = ColorToQColor(brush); base.isValid())
        palette.setColor(QPalette::Base, base);
    if (const QColor color = ColorToQColor(text); color.isValid())
        palette.setColor(QPalette::Text, color);
    editor.setPalette(palette);
}

// Pickers, check boxes and buttons yield an empty value; CloseEditor reads the picker directly and
// stores nothing for the other two.
QString GridEditing::editorValue() const {
    if (IsTextType(m_type))
        return m_active == m_memo ? m_memo->CellText() : m_textEditor->CellText();
    if (IsSpinType(m_type))
        return m_spin->text();
    if (m_type == etComboEdit || m_type == etComboList)
        return m_combo->currentText();
    if (m_type == etEditButton || m_type == etNumEditButton || m_type == etFloatEditButton)
        return m_editBtn->text();
    // The unit editor's value is the number text followed directly by the unit.
    if (m_type == etUnitEditButton)
        return m_unit->text() + m_unit->UnitID();
    return {};
}

// Used only for the text types. When the memo is not active the one-line editor is the open one,
// so m_textEditor exists.
int GridEditing::textCaret() const {
    return m_active == m_memo ? m_memo->CursorPosition() : m_textEditor->cursorPosition();
}

int GridEditing::textLength() const {
    return m_active == m_memo ? m_memo->TextLength() : int(m_textEditor->displayText().size());
}

bool GridEditing::textHasSelection() const {
    return m_active == m_memo ? m_memo->HasSelection() : m_textEditor->hasSelectedText();
}

// Writes the editor's value (check boxes and buttons store nothing; a picker stores only a
// value the user changed), validates when asked, and hides the editor.
bool GridEditing::CloseEditor(bool commit) {
    if (!m_active)
        return true;
    ExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = m_grid.Row();
    const bool picker = m_type == etDatePicker || m_type == etDateUpDown || m_type == etTimePicker;
    const bool stores = m_type != etCheckBox && m_type != etButton;
    // While set, EditorFocusLost ignores the focus moves caused by this close, and CellChanging
    // does not start a second close.
    m_closing = true;
    if (commit && stores) {
        if (picker) {
            if (m_date->Changed()) {
                if (m_type == etTimePicker)
                    d.SetCells(realCol, row, m_date->time().toString(QStringLiteral("HH:mm:ss")));
                else
                    d.SetDates(realCol, row, QDateTime(m_date->date(), QTime(0, 0)));
            }
        } else {
            const QString value = editorValue();
            // The cell is written only when the value differs from it, so an unchanged edit does
            // not touch the data.
            if (value != d.Cells(realCol, row))
                d.SetCells(realCol, row, value);
        }
        // Pickers are never validated. For the other types a refusal reloads the editor from the
        // cell, which ValidateCell has already set to the handler's value or the remembered text.
        if (!picker && !ValidateCell()) {
            // Refused: the editor stays and shows what the cell now holds.
            const QString cell = d.Cells(realCol, row);
            if (m_active == m_memo) {
                m_memo->SetCellText(cell);
            } else if (IsTextType(m_type)) {
                m_textEditor->LoadCellText(cell);
            } else if (IsSpinType(m_type)) {
                m_spin->setText(cell);
                m_spin->setCursorPosition(int(cell.size()));
            } else if (m_type == etComboEdit) {
                m_combo->setEditText(cell);
            } else if (m_type == etEditButton || m_type == etNumEditButton ||
                       m_type == etFloatEditButton) {
                m_editBtn->setText(cell);
            } else if (m_type == etUnitEditButton) {
                m_unit->setText(QString());
            }
            m_active->setFocus(Qt::OtherFocusReason);
            m_closing = false;
            return false;
        }
    }
    // An undo is recorded only for a committed edit that left the cell different from its text
    // when the editor opened.
    if (commit && stores && d.Cells(realCol, row) != SavedCellText) {
        m_undoable = true;
        m_writtenCell = QPoint(realCol, row);
        m_writtenText = d.Cells(realCol, row);
    }
    QWidget* editor = m_active;
    // m_active is cleared before the grid takes the focus, so the editor's focus loss is no longer
    // treated as the active editor's.
    m_active = nullptr;
    m_grid.setFocus(Qt::OtherFocusReason);
    m_grid.SetInplaceEditor(nullptr);
    editor->hide();
    // With no remembered cell, a later ValidateCell returns true without firing.
    m_rememberedCell = QPoint(-1, -1);
    m_closing = false;
    return true;
}

bool GridEditing::ValidateCell() {
    ExtGridData& d = Data();
    if (m_rememberedCell.x() < 0)
        return true;
    const int col = m_rememberedCell.x();
    const int row = m_rememberedCell.y();
    const QString current = d.Cells(col, row);
    // The comparison uses the text from the last validation, not SavedCellText, and
    // m_rememberedText is updated at the end. Calling again with no new change therefore does not
    // fire the handler a second time.
    if (current == m_rememberedText)
        return true;
    d.CellTextChanged(col, row);
    QString value = current;
    bool valid = true;
    if (OnCellValidate)
        OnCellValidate(col, row, value, valid);
    if (valid) {
        if (value != current)
            d.SetCells(col, row, value);
    } else {
        // For example, with a remembered "10", a written "abc" and a refusal, the cell returns to
        // "10" unless the handler changed value, say to "0", which is then written instead.
        d.SetCells(col, row, value != current ? value : m_rememberedText);
    }
    m_rememberedText = d.Cells(col, row);
    return valid;
}

void GridEditing::RestoreCellText() {
    ExtGridData& d = Data();
    const QPoint cell(CurrentDataCol(), m_grid.Row());
    // Only the last edit of the current cell is undone, and only while the cell still holds
    // what that edit wrote: a sort or a reload under the cell leaves it alone.
    if (!m_undoable || m_writtenCell != cell || d.Cells(cell.x(), cell.y()) != m_writtenText)
        return;
    // Cleared first, so a second Escape does not swap the texts back.
    m_undoable = false;
    d.SetCells(cell.x(), cell.y(), SavedCellText);
}

bool GridEditing::CellChanging(int newCol, int newRow) {
    ExtGridData& d = Data();
    const int oldCol = m_grid.Col();
    const int oldRow = m_grid.Row();
    // Staying on the same cell neither closes the editor nor fires the events.
    if (newCol == oldCol && newRow == oldRow)
        return true;
    // The editor closes before the events are asked, so a move they refuse still ends the edit.
    if (m_active && !m_closing && !CloseEditor(true))
        return false;
    const int oldReal = d.DataColumnIndex(oldCol);
    const int newReal = d.DataColumnIndex(newCol);
    bool allow = true;
    // All three handlers share one allow flag in the order row, column, cell, so a later handler
    // sees the earlier answers and may overturn them.
    if (newRow != oldRow && OnRowChanging)
        OnRowChanging(oldRow, newRow, allow);
    if (newCol != oldCol && OnColChanging)
        OnColChanging(oldReal, newReal, allow);
    if (OnCellChanging)
        OnCellChanging(oldRow, oldReal, newRow, newReal, allow);
    if (allow) {
        // Only an allowed move takes the new cell's text as the undo base and forgets the old
        // undo.
        SavedCellText = d.Cells(newReal, newRow);
        m_undoable = false;
    }
    return allow;
}

void GridEditing::EllipsClick(QString& s) {
    if (OnEllipsClick)
        OnEllipsClick(CurrentDataCol(), m_grid.Row(), s);
}

void GridEditing::EditorFocusLost(QWidget* editor) {
    if (m_closing || editor != m_active)
        return;
    // The editor's own pop-ups (a combo's list, a calendar, the unit menu) keep the edit, and
    // so does a switch to another program's window: the focus comes back to the editor.
    if (QApplication::activePopupWidget() || !QApplication::focusWidget())
        return;
    // Focus that moves to a child of the editor, such as a combo's line edit, keeps the edit.
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
        if (o == m_active)
            return;
    CloseEditor(true);
}

void GridEditing::passKeyToGrid(int key, Qt::KeyboardModifiers modifiers) {
    // Only a press is sent, so the grid's own key handling moves the current cell as if the key
    // had been typed on it.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&m_grid, &press);
}

// The keys that close an editor, by editor: whether the value is stored, validated, the key
// passed on to the grid so that the current cell moves, or the grid advances (Enter).
bool GridEditing::EditorKey(QWidget* editor, QKeyEvent* event) {
    if (editor != m_active)
        return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const bool homeEnd = key == Qt::Key_Home || key == Qt::Key_End;
    const bool leftRight = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // A refused value still counts as handled: the key is consumed and the editor stays open.
    // Shift reverses the advance direction.
    auto finish = [&](bool commit, bool pass, bool advance) {
        event->accept();
        if (!CloseEditor(commit))
            return true;
        if (pass)
            passKeyToGrid(key, mods);
        if (advance)
            AdvanceCell(!(mods & Qt::ShiftModifier), false, false);
        return true;
    };
    if (key == Qt::Key_Escape) {
        // Escape never writes.
        const bool button = m_type == etButton;
        event->accept();
        CloseEditor(false);
        // Only the button editor also undoes the cell's last edit on Escape; for the others,
        // closing without commit already leaves the cell unchanged.
        if (button)
            RestoreCellText();
        return true;
    }
    if (IsTextType(m_type)) {
        if (enter)
            return finish(true, false, true);
        if (upDown || page || tab)
            return finish(true, true, false);
        if (leftRight && Data().Navigation.CursorWalkEditor && !(mods & Qt::ShiftModifier) &&
            !textHasSelection()) {
            // With CursorWalkEditor, for example, Left with the caret at 0 closes the editor and
            // makes the previous cell current. The advance is forced, so AdvanceOnEnter does not
            // gate it.
            const bool atEdge =
                key == Qt::Key_Left ? textCaret() == 0 : textCaret() == textLength();
            if (atEdge) {
                event->accept();
                if (CloseEditor(true))
                    AdvanceCell(key == Qt::Key_Right, false, true);
                return true;
            }
        }
        return false;
    }
    if (IsSpinType(m_type)) {
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        return false;
    }
    if (m_type == etComboEdit || m_type == etComboList) {
        // The combo keeps Up and Down for its own list while it is a list or its pop-up is open,
        // and in that state it hands Left and Right to the grid instead.
        const bool listMode = m_type == etComboList || m_combo->view()->isVisible();
        if (enter)
            return finish(true, false, true);
        if (tab)
            return finish(true, true, false);
        if (page || homeEnd)
            return finish(true, false, false);
        if (!listMode && upDown)
            return finish(true, true, false);
        if (listMode && leftRight)
            return finish(true, true, false);
        return false;
    }
    if (m_type == etDatePicker || m_type == etDateUpDown || m_type == etTimePicker) {
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        if (page || homeEnd)
            return finish(true, false, false);
        return false;
    }
    if (m_type == etEditButton || m_type == etNumEditButton || m_type == etFloatEditButton ||
        m_type == etUnitEditButton) {
        // Ctrl chords stay with the edit-button editors, except the unit one.
        if ((mods & Qt::ControlModifier) && m_type != etUnitEditButton)
            return false;
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        if (page)
            return finish(true, false, false);
        return false;
    }
    if (m_type == etCheckBox) {
        // The check box never stores through these keys; it only closes and moves.
        if (enter)
            return finish(false, false, true);
        if (upDown)
            return finish(false, true, false);
        if (page || homeEnd || leftRight)
            return finish(false, false, false);
        return false;
    }
    // The button editor: the arrows hand the key to the grid.
    if (upDown || leftRight)
        return finish(false, true, false);
    return false;
}
