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

bool isTextType(TEditorType t) {
    return t == etText || (t >= etNumeric && t <= etPassword) || t == etLowerCase ||
           t == etUpperCase;
}

// The text types that may span several lines: not passwords, not numbers.
bool isMemoType(TEditorType t) {
    return t == etText || t == etUpperCaseTyped || t == etMixedCase || t == etLowerCase ||
           t == etUpperCase;
}

bool isSpinType(TEditorType t) {
    return t == etSpinEdit || t == etFloatSpin || t == etTimeSpin || t == etDateSpin;
}

QDateTime cellDateTime(TExtGridData& data, int realCol, int row, bool time) {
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

TGridEditing::TGridEditing(TExtStringGrid& grid)
    : QObject(&grid), grid_(grid), viewport_(grid.viewport()) {
    grid_.installEventFilter(this);
    viewport_->installEventFilter(this);
    dragDrop_ = new TGridDragDrop(*this);
    moveFeedback_ = new TGridMoveFeedback(grid);
    moveFeedback_->OnScrolled = [this](const QPoint& pos) { showMoveArrows(pos); };
}

TGridEditing::~TGridEditing() {
    grid_.removeEventFilter(this);
    viewport_->removeEventFilter(this);
    delete moveFeedback_;
    closing_ = true;
    active_ = nullptr;
    // The editors refer to this object: they go first.
    delete textEditor_;
    delete memo_;
    delete spin_;
    delete combo_;
    delete date_;
    delete check_;
    delete editBtn_;
    delete unit_;
    delete button_;
}

TExtGridData& TGridEditing::Data() const {
    return grid_.Data();
}

int TGridEditing::CurrentDataCol() const {
    return grid_.Data().CurrentDataColumn();
}

// --- editors ---------------------------------------------------------------------------------

TExtInplaceEdit& TGridEditing::TextEditor() {
    if (!textEditor_)
        textEditor_ = new TExtInplaceEdit(*this, grid_.viewport());
    return *textEditor_;
}

TGridMemoEdit& TGridEditing::MemoEditor() {
    if (!memo_)
        memo_ = new TGridMemoEdit(*this, grid_.viewport());
    return *memo_;
}

TGridSpin& TGridEditing::SpinEditor() {
    if (!spin_)
        spin_ = new TGridSpin(*this, grid_.viewport());
    return *spin_;
}

TGridCombo& TGridEditing::ComboEditor() {
    if (!combo_)
        combo_ = new TGridCombo(*this, grid_.viewport());
    return *combo_;
}

TGridDatePicker& TGridEditing::DateEditor() {
    if (!date_)
        date_ = new TGridDatePicker(*this, grid_.viewport());
    return *date_;
}

TGridCheckBox& TGridEditing::CheckEditor() {
    if (!check_)
        check_ = new TGridCheckBox(*this, grid_.viewport());
    return *check_;
}

TGridEditBtn& TGridEditing::EditBtnEditor() {
    if (!editBtn_)
        editBtn_ = new TGridEditBtn(*this, grid_.viewport());
    return *editBtn_;
}

TGridUnitEditBtn& TGridEditing::UnitEditor() {
    if (!unit_)
        unit_ = new TGridUnitEditBtn(*this, grid_.viewport());
    return *unit_;
}

TGridButton& TGridEditing::ButtonEditor() {
    if (!button_)
        button_ = new TGridButton(*this, grid_.viewport());
    return *button_;
}

// --- the edit --------------------------------------------------------------------------------

bool TGridEditing::canEditCurrent() {
    TExtGridData& d = Data();
    if (!(grid_.Options() & TExtStringGrid::goEditing))
        return false;
    const int col = grid_.Col();
    const int row = grid_.Row();
    if (col < d.FixedCols() || row < d.FixedRows() || row >= d.RowCount() ||
        col >= d.ColCount() - d.FixedRightCols() || row >= d.RowCount() - d.FixedFooters())
        return false;
    const int realCol = d.DataColumnIndex(col);
    if (d.IsFixed(realCol, row) || d.HasCheckOrRadio(realCol, row))
        return false;
    return d.IsEditable(realCol, row);
}

bool TGridEditing::ShowEditor(const QString& typed) {
    if (active_)
        return true;
    if (!canEditCurrent())
        return false;
    TExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = grid_.Row();
    TEditorType type = etText;
    d.GetCellEditor(realCol, row, type);
    if (type == etNone || type > etFloatEditButton)
        return false;
    type_ = type;
    SavedCellText = d.Cells(realCol, row);
    undoable_ = false;
    rememberedCell_ = QPoint(realCol, row);
    rememberedText_ = SavedCellText;
    loadEditor();
    grid_.MakeCellVisible(grid_.Col(), grid_.Row());
    grid_.SetInplaceEditor(active_);
    if (type_ == etButton)
        active_->setGeometry(grid_.CellRect(grid_.Col(), grid_.Row()).adjusted(-1, -1, 1, 1));
    active_->setFocus(Qt::OtherFocusReason);
    const bool clicked = caretPending_;
    if (caretPending_) {
        caretPending_ = false;
        QLineEdit* edit = qobject_cast<QLineEdit*>(active_);
        if (!edit && active_ == combo_ && combo_->isEditable())
            edit = combo_->lineEdit();
        if (edit)
            edit->setCursorPosition(
                edit->cursorPositionAt(edit->mapFrom(grid_.viewport(), caretPoint_)));
        else if (active_ == memo_)
            memo_->setTextCursor(
                memo_->cursorForPosition(memo_->viewport()->mapFrom(viewport_, caretPoint_)));
    }
    if (active_ == textEditor_ && !textEditor_->Mask().IsEmpty() && !clicked &&
        d.Navigation.ImproveMaskSel)
        textEditor_->setSelection(0, 1);
    if (!typed.isEmpty()) {
        QWidget* target = qobject_cast<QLineEdit*>(active_);
        if (!target && active_ == combo_ && combo_->isEditable())
            target = combo_->lineEdit();
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->selectAll();
        if (active_ == memo_) {
            memo_->selectAll();
            target = memo_;
        }
        if (target) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(target, &key);
        }
    }
    if (type_ == etComboList || type_ == etComboEdit) {
        if (d.MouseActions.DirectComboDrop)
            combo_->showPopup();
    }
    return true;
}

void TGridEditing::loadEditor() {
    TExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = grid_.Row();
    const QString cell = d.Cells(realCol, row);
    if (isTextType(type_)) {
        QString mask;
        if (OnGetEditMask)
            OnGetEditMask(realCol, row, mask);
        TAlignment alignment = taLeftJustify;
        d.GetCellAlignment(realCol, row, alignment);
        if (mask.isEmpty() && isMemoType(type_) && (d.WordWrap || d.Multilinecells)) {
            TGridMemoEdit& e = MemoEditor();
            e.Open(type_, cell, d.Multilinecells, d.WordWrap, alignment == taRightJustify);
            takeCellColors(e, realCol, row);
            active_ = &e;
            return;
        }
        TExtInplaceEdit& e = TextEditor();
        takeCellColors(e, realCol, row);
        e.SetType(type_);
        e.setAlignment(alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        e.SetEditMask(mask);
        e.LoadCellText(cell);
        active_ = &e;
    } else if (isSpinType(type_)) {
        TGridSpin& e = SpinEditor();
        const TExtSpinType kind = type_ == etFloatSpin  ? sptFloat
                                  : type_ == etTimeSpin ? sptTime
                                  : type_ == etDateSpin ? sptDate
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
            double v = QString(cell).replace(u',', u'.').trimmed().toDouble(&ok);
            e.SetFloatValue(ok ? v : double(e.MinValue));
            break;
        }
        case sptDate:
            e.SetDateValue(cellDateTime(d, realCol, row, false));
            break;
        default:
            e.SetTimeValue(cellDateTime(d, realCol, row, true));
            break;
        }
        active_ = &e;
    } else if (type_ == etComboEdit || type_ == etComboList) {
        TGridCombo& e = ComboEditor();
        e.blockSignals(true);
        e.clear();
        e.setEditable(type_ == etComboEdit);
        e.addItems(d.ComboItems());
        if (type_ == etComboList) {
            int index = e.findText(cell);
            if (index < 0)
                index = d.ComboDefaultIndex() < 0 ? 0 : d.ComboDefaultIndex();
            e.setCurrentIndex(std::min(index, e.count() - 1));
        } else {
            e.setCurrentIndex(e.findText(cell));
            e.setEditText(cell);
        }
        e.blockSignals(false);
        if (d.Navigation.AutoComboDropSize)
            e.FitDropDownWidth();
        active_ = &e;
    } else if (type_ == etEditButton || type_ == etNumEditButton || type_ == etFloatEditButton) {
        TGridEditBtn& e = EditBtnEditor();
        e.Type = type_;
        e.setText(cell);
        active_ = &e;
    } else if (type_ == etUnitEditButton) {
        TGridUnitEditBtn& e = UnitEditor();
        e.SplitCellText(cell);
        active_ = &e;
    } else if (type_ == etCheckBox) {
        TGridCheckBox& e = CheckEditor();
        e.setText(cell);
        e.setChecked(false);
        active_ = &e;
    } else if (type_ == etDatePicker || type_ == etDateUpDown || type_ == etTimePicker) {
        TGridDatePicker& e = DateEditor();
        e.Open(type_, cellDateTime(d, realCol, row, type_ == etTimePicker));
        active_ = &e;
    } else {
        TGridButton& e = ButtonEditor();
        e.setText(cell);
        active_ = &e;
    }
}

// The text editors look like the cell they edit: the background and text colours the grid
// paints it with (bands, OnGetCellColor), the grid's own where the cell has none.
void TGridEditing::takeCellColors(QWidget& editor, int realCol, int row) {
    TColor brush = grid_.Color();
    TColor text = grid_.FontColor();
    QFont font = grid_.font();
    Data().GetCellColor(realCol, row, 0, brush, font, text);
    QPalette palette = grid_.viewport()->palette();
    if (const QColor base = ColorToQColor(brush); base.isValid())
        palette.setColor(QPalette::Base, base);
    if (const QColor color = ColorToQColor(text); color.isValid())
        palette.setColor(QPalette::Text, color);
    editor.setPalette(palette);
}

QString TGridEditing::editorValue() const {
    if (isTextType(type_))
        return active_ == memo_ ? memo_->CellText() : textEditor_->CellText();
    if (isSpinType(type_))
        return spin_->text();
    if (type_ == etComboEdit || type_ == etComboList)
        return combo_->currentText();
    if (type_ == etEditButton || type_ == etNumEditButton || type_ == etFloatEditButton)
        return editBtn_->text();
    if (type_ == etUnitEditButton)
        return unit_->text() + unit_->UnitID();
    return {};
}

int TGridEditing::textCaret() const {
    return active_ == memo_ ? memo_->CursorPosition() : textEditor_->cursorPosition();
}

int TGridEditing::textLength() const {
    return active_ == memo_ ? memo_->TextLength() : int(textEditor_->displayText().size());
}

bool TGridEditing::textHasSelection() const {
    return active_ == memo_ ? memo_->HasSelection() : textEditor_->hasSelectedText();
}

// Writes the editor's value (check boxes and buttons store nothing; a picker stores only a
// value the user changed), validates when asked, and hides the editor.
bool TGridEditing::CloseEditor(bool commit) {
    if (!active_)
        return true;
    TExtGridData& d = Data();
    const int realCol = CurrentDataCol();
    const int row = grid_.Row();
    const bool picker = type_ == etDatePicker || type_ == etDateUpDown || type_ == etTimePicker;
    const bool stores = type_ != etCheckBox && type_ != etButton;
    closing_ = true;
    if (commit && stores) {
        if (picker) {
            if (date_->Changed()) {
                if (type_ == etTimePicker)
                    d.SetCells(realCol, row, date_->time().toString(QStringLiteral("HH:mm:ss")));
                else
                    d.SetDates(realCol, row, QDateTime(date_->date(), QTime(0, 0)));
            }
        } else {
            const QString value = editorValue();
            if (value != d.Cells(realCol, row))
                d.SetCells(realCol, row, value);
        }
        if (!picker && !ValidateCell()) {
            // Refused: the editor stays and shows what the cell now holds.
            const QString cell = d.Cells(realCol, row);
            if (active_ == memo_) {
                memo_->SetCellText(cell);
            } else if (isTextType(type_)) {
                textEditor_->LoadCellText(cell);
            } else if (isSpinType(type_)) {
                spin_->setText(cell);
                spin_->setCursorPosition(int(cell.size()));
            } else if (type_ == etComboEdit) {
                combo_->setEditText(cell);
            } else if (type_ == etEditButton || type_ == etNumEditButton ||
                       type_ == etFloatEditButton) {
                editBtn_->setText(cell);
            } else if (type_ == etUnitEditButton) {
                unit_->setText(QString());
            }
            active_->setFocus(Qt::OtherFocusReason);
            closing_ = false;
            return false;
        }
    }
    if (commit && stores && d.Cells(realCol, row) != SavedCellText) {
        undoable_ = true;
        writtenCell_ = QPoint(realCol, row);
        writtenText_ = d.Cells(realCol, row);
    }
    QWidget* editor = active_;
    active_ = nullptr;
    grid_.setFocus(Qt::OtherFocusReason);
    grid_.SetInplaceEditor(nullptr);
    editor->hide();
    rememberedCell_ = QPoint(-1, -1);
    closing_ = false;
    return true;
}

bool TGridEditing::ValidateCell() {
    TExtGridData& d = Data();
    if (rememberedCell_.x() < 0)
        return true;
    const int col = rememberedCell_.x();
    const int row = rememberedCell_.y();
    const QString current = d.Cells(col, row);
    if (current == rememberedText_)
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
        d.SetCells(col, row, value != current ? value : rememberedText_);
    }
    rememberedText_ = d.Cells(col, row);
    return valid;
}

void TGridEditing::RestoreCellText() {
    TExtGridData& d = Data();
    const QPoint cell(CurrentDataCol(), grid_.Row());
    // Only the last edit of the current cell is undone, and only while the cell still holds
    // what that edit wrote: a sort or a reload under the cell leaves it alone.
    if (!undoable_ || writtenCell_ != cell || d.Cells(cell.x(), cell.y()) != writtenText_)
        return;
    undoable_ = false;
    d.SetCells(cell.x(), cell.y(), SavedCellText);
}

bool TGridEditing::CellChanging(int newCol, int newRow) {
    TExtGridData& d = Data();
    const int oldCol = grid_.Col();
    const int oldRow = grid_.Row();
    if (newCol == oldCol && newRow == oldRow)
        return true;
    if (active_ && !closing_ && !CloseEditor(true))
        return false;
    const int oldReal = d.DataColumnIndex(oldCol);
    const int newReal = d.DataColumnIndex(newCol);
    bool allow = true;
    if (newRow != oldRow && OnRowChanging)
        OnRowChanging(oldRow, newRow, allow);
    if (newCol != oldCol && OnColChanging)
        OnColChanging(oldReal, newReal, allow);
    if (OnCellChanging)
        OnCellChanging(oldRow, oldReal, newRow, newReal, allow);
    if (allow) {
        SavedCellText = d.Cells(newReal, newRow);
        undoable_ = false;
    }
    return allow;
}

void TGridEditing::EllipsClick(QString& s) {
    if (OnEllipsClick)
        OnEllipsClick(CurrentDataCol(), grid_.Row(), s);
}

void TGridEditing::EditorFocusLost(QWidget* editor) {
    if (closing_ || editor != active_)
        return;
    // The editor's own pop-ups (a combo's list, a calendar, the unit menu) keep the edit, and
    // so does a switch to another program's window: the focus comes back to the editor.
    if (QApplication::activePopupWidget() || !QApplication::focusWidget())
        return;
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
        if (o == active_)
            return;
    CloseEditor(true);
}

void TGridEditing::passKeyToGrid(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&grid_, &press);
}

// The keys that close an editor, by editor: whether the value is stored, validated, the key
// passed on to the grid so that the current cell moves, or the grid advances (Enter).
bool TGridEditing::EditorKey(QWidget* editor, QKeyEvent* event) {
    if (editor != active_)
        return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const bool homeEnd = key == Qt::Key_Home || key == Qt::Key_End;
    const bool leftRight = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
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
        const bool button = type_ == etButton;
        event->accept();
        CloseEditor(false);
        if (button)
            RestoreCellText();
        return true;
    }
    if (isTextType(type_)) {
        if (enter)
            return finish(true, false, true);
        if (upDown || page || tab)
            return finish(true, true, false);
        if (leftRight && Data().Navigation.CursorWalkEditor && !(mods & Qt::ShiftModifier) &&
            !textHasSelection()) {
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
    if (isSpinType(type_)) {
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        return false;
    }
    if (type_ == etComboEdit || type_ == etComboList) {
        const bool listMode = type_ == etComboList || combo_->view()->isVisible();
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
    if (type_ == etDatePicker || type_ == etDateUpDown || type_ == etTimePicker) {
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        if (page || homeEnd)
            return finish(true, false, false);
        return false;
    }
    if (type_ == etEditButton || type_ == etNumEditButton || type_ == etFloatEditButton ||
        type_ == etUnitEditButton) {
        if ((mods & Qt::ControlModifier) && type_ != etUnitEditButton)
            return false;
        if (enter)
            return finish(true, false, true);
        if (upDown)
            return finish(true, true, false);
        if (page)
            return finish(true, false, false);
        return false;
    }
    if (type_ == etCheckBox) {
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
