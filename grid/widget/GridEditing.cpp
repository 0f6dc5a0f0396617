#include "GridEditing.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridDragDrop.h"
#include "GridEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTime>
#include <QWheelEvent>
#include <algorithm>

namespace {

bool isTextType(TEditorType t) {
    return t == etText || (t >= etNumeric && t <= etPassword) || t == etLowerCase ||
           t == etUpperCase;
}

bool isSpinType(TEditorType t) {
    return t == etSpinEdit || t == etFloatSpin || t == etTimeSpin || t == etDateSpin;
}

bool isPrintableKey(const QKeyEvent* event) {
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(127) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QDateTime cellDateTime(TExtGridData& data, int realCol, int row, bool time) {
    const QString text = data.Cells(realCol, row).trimmed();
    if (time) {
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
}

TGridEditing::~TGridEditing() {
    grid_.removeEventFilter(this);
    viewport_->removeEventFilter(this);
    closing_ = true;
    active_ = nullptr;
    // The editors refer to this object: they go first.
    delete textEditor_;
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
    if (d.IsFixed(realCol, row) || d.HasCheckBox(realCol, row))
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
    if (caretPending_) {
        caretPending_ = false;
        if (auto* edit = qobject_cast<QLineEdit*>(active_))
            edit->setCursorPosition(
                edit->cursorPositionAt(edit->mapFrom(grid_.viewport(), caretPoint_)));
    }
    if (!typed.isEmpty()) {
        QLineEdit* edit = qobject_cast<QLineEdit*>(active_);
        if (!edit && active_ == combo_ && combo_->isEditable())
            edit = combo_->lineEdit();
        if (edit) {
            edit->selectAll();
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(edit, &key);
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
        TExtInplaceEdit& e = TextEditor();
        e.SetType(type_);
        TAlignment alignment = taLeftJustify;
        d.GetCellAlignment(realCol, row, alignment);
        e.setAlignment(alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        e.setText(cell);
        e.setCursorPosition(int(cell.size()));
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

QString TGridEditing::editorValue() const {
    if (isTextType(type_))
        return textEditor_->text();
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
            if (isTextType(type_)) {
                textEditor_->setText(cell);
                textEditor_->setCursorPosition(int(cell.size()));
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
            !textEditor_->hasSelectedText()) {
            const bool atEdge = key == Qt::Key_Left
                                    ? textEditor_->cursorPosition() == 0
                                    : textEditor_->cursorPosition() == textEditor_->text().size();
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

// --- navigation ------------------------------------------------------------------------------

void TGridEditing::AdvanceCell(bool forward, bool showEditor, bool force) {
    TExtGridData& d = Data();
    if (!d.Navigation.AdvanceOnEnter && !force)
        return;
    const int firstCol = d.FixedCols();
    const int firstRow = d.FixedRows();
    int lastCol = d.ColCount() - 1 - d.FixedRightCols();
    int lastRow = d.RowCount() - 1 - d.FixedFooters();
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    const bool leftRight = d.Navigation.AdvanceDirection == adLeftRight;
    const bool editing = grid_.Options() & TExtStringGrid::goEditing;
    const QPoint start(grid_.Col(), grid_.Row());
    int col = start.x();
    int row = start.y();
    // The walk stops when it comes back to where it started.
    for (int64_t steps = 0; steps <= int64_t(d.RowCount()) * d.ColCount(); ++steps) {
        if (forward) {
            const bool lastCell =
                leftRight ? (col >= lastCol && row >= lastRow) : (row >= lastRow && col >= lastCol);
            if (lastCell) {
                bool add = d.Navigation.AdvanceInsert;
                if (add && leftRight) {
                    if (OnCanAddRow)
                        OnCanAddRow(add);
                    if (add) {
                        d.InsertRows(lastRow + 1, 1);
                        ++lastRow;
                        if (OnAutoAddRow)
                            OnAutoAddRow(lastRow);
                        col = firstCol;
                        row = lastRow;
                    }
                } else if (add) {
                    d.InsertCols(d.DataColumnIndex(lastCol) + 1, 1);
                    ++lastCol;
                    if (OnAutoInsertCol)
                        OnAutoInsertCol(d.DataColumnIndex(lastCol));
                    col = lastCol;
                    row = firstRow;
                }
                if (!add) {
                    col = firstCol;
                    row = firstRow;
                }
            } else if (leftRight) {
                if (col < lastCol) {
                    ++col;
                } else {
                    col = firstCol;
                    ++row;
                }
            } else if (row < lastRow) {
                ++row;
            } else {
                row = firstRow;
                ++col;
            }
        } else if (leftRight) {
            if (col > firstCol) {
                --col;
            } else {
                col = lastCol;
                row = row > firstRow ? row - 1 : lastRow;
            }
        } else if (row > firstRow) {
            --row;
        } else {
            row = lastRow;
            col = col > firstCol ? col - 1 : lastCol;
        }
        if (QPoint(col, row) == start)
            return;
        const int realCol = d.DataColumnIndex(col);
        if (editing && !d.HasCheckBox(realCol, row) && !d.IsEditable(realCol, row))
            continue;
        if (!grid_.SelectCell(col, row))
            continue;
        if (showEditor)
            ShowEditor();
        return;
    }
}

int TGridEditing::FindRowByPrefix(const QString& s) const {
    const TExtGridData& d = Data();
    if (d.RowCount() < 2 || s.isEmpty())
        return -1;
    const int col = d.SortShow ? d.SortColumn() : 1;
    const QString wanted = s.toUpper();
    for (int row = d.FixedRows(); row < d.RowCount(); ++row)
        if (d.Cells(col, row).left(wanted.size()).toUpper() == wanted)
            return row;
    return -1;
}

void TGridEditing::Zoom(int delta) {
    if (delta == 0 || zoom_ + delta < -10 || zoom_ + delta > 10)
        return;
    zoom_ += delta;
    TExtGridData& d = Data();
    d.BeginUpdate();
    for (int col = 0; col < d.ColCount(); ++col)
        if (d.ColWidths(col) + delta > 0)
            d.SetColWidths(col, d.ColWidths(col) + delta);
    for (int row = 0; row < d.RowCount(); ++row)
        if (d.RowHeights(row) + delta > 0)
            d.SetRowHeights(row, d.RowHeights(row) + delta);
    d.EndUpdate();
}

bool TGridEditing::InsertRow() {
    TExtGridData& d = Data();
    const int row = grid_.Row();
    bool can = true;
    if (OnCanInsertRow)
        OnCanInsertRow(row, can);
    if (!can)
        return false;
    const int at = d.Navigation.InsertPosition == pInsertAfter ? row + 1 : row;
    d.InsertRows(at, 1);
    if (OnAutoInsertRow)
        OnAutoInsertRow(at);
    grid_.SelectCell(grid_.Col(), at);
    return true;
}

bool TGridEditing::DeleteRow() {
    TExtGridData& d = Data();
    const int dataRows = d.RowCount() - d.FixedRows() - d.FixedFooters();
    const int row = grid_.Row();
    if (dataRows < 1 || row < d.FixedRows())
        return false;
    bool can = true;
    if (OnCanDeleteRow)
        OnCanDeleteRow(row, can);
    if (!can)
        return false;
    if (dataRows == 1) {
        // The only data row is emptied, never removed.
        for (int col = d.FixedCols(); col < d.RealColCount(); ++col)
            d.SetCells(col, row, QString());
    } else {
        const bool wasLast = row == d.RowCount() - 1 - d.FixedFooters();
        d.RemoveRows(row, 1);
        if (wasLast)
            grid_.SelectCell(grid_.Col(), row - 1);
    }
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(row);
    return true;
}

void TGridEditing::MoveColumn(int from, int to) {
    TExtGridData& d = Data();
    if (from == to || from < 0 || to < 0 || from >= d.ColCount() || to >= d.ColCount())
        return;
    const int realFrom = d.DataColumnIndex(from);
    const int realTo = d.DataColumnIndex(to);
    const int step = realTo > realFrom ? 1 : -1;
    d.BeginUpdate();
    for (int row = 0; row < d.RowCount(); ++row) {
        const QString text = d.Cells(realFrom, row);
        const TCellGraphic* g = d.Objects(realFrom, row);
        const std::optional<TCellGraphic> graphic = g ? std::optional(*g) : std::nullopt;
        for (int c = realFrom; c != realTo; c += step) {
            d.SetCells(c, row, d.Cells(c + step, row));
            const TCellGraphic* next = d.Objects(c + step, row);
            if (next)
                d.SetObjects(c, row, *next);
            else
                d.ClearObject(c, row);
        }
        d.SetCells(realTo, row, text);
        if (graphic)
            d.SetObjects(realTo, row, *graphic);
        else
            d.ClearObject(realTo, row);
    }
    const int width = d.ColWidths(from);
    for (int c = from; c != to; c += step)
        d.SetColWidths(c, d.ColWidths(c + step));
    d.SetColWidths(to, width);
    if (d.SortColumn() == realFrom)
        d.SetSortColumn(realTo);
    d.EndUpdate();
    if (OnColumnMoved)
        OnColumnMoved(realFrom, realTo);
}

void TGridEditing::MoveRow(int from, int to) {
    TExtGridData& d = Data();
    if (from == to || from < 0 || to < 0 || from >= d.RowCount() || to >= d.RowCount())
        return;
    const int step = to > from ? 1 : -1;
    d.BeginUpdate();
    const int height = d.RowHeights(from);
    for (int r = from; r != to; r += step) {
        d.SwapRows(r, r + step);
        d.SetRowHeights(r, d.RowHeights(r + step));
    }
    d.SetRowHeights(to, height);
    d.EndUpdate();
    if (OnRowMoved)
        OnRowMoved(from, to);
}

// --- the grid's keys and mouse ------------------------------------------------------------------

bool TGridEditing::gridKey(QKeyEvent* event) {
    TExtGridData& d = Data();
    if (active_) {
        // A key sent to the grid while its editor is open belongs to the editor (once: a key
        // the editor leaves comes back to the grid as its parent).
        if (forwarding_)
            return false;
        forwarding_ = true;
        QCoreApplication::sendEvent(active_, event);
        forwarding_ = false;
        return true;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool editing = grid_.Options() & TExtStringGrid::goEditing;
    const int realCol = CurrentDataCol();
    const bool checkCell = d.HasCheckBox(realCol, grid_.Row());
    if (key == Qt::Key_F2 && editing) {
        ShowEditor();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (checkCell) {
            AdvanceCell(!(mods & Qt::ShiftModifier), false, false);
            return true;
        }
        // A grid that edits nothing leaves Enter to its window (a default button).
        return editing && ShowEditor();
    }
    if (key == Qt::Key_Escape && editing) {
        // The last edit is undone; the key goes on to the window.
        RestoreCellText();
        return false;
    }
    if (key == Qt::Key_Insert &&
        !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) &&
        d.Navigation.AllowInsertRow)
        return InsertRow() || true;
    if (key == Qt::Key_Delete && !(mods & Qt::AltModifier) && d.Navigation.AllowDeleteRow)
        return DeleteRow() || true;
    if (!editing && d.Navigation.AutoGotoWhenSorted) {
        if (key == Qt::Key_Backspace && d.Navigation.AutoGotoIncremental) {
            incremental_.chop(1);
        } else if (isPrintableKey(event)) {
            const QString typed = event->text().toUpper();
            incremental_ = d.Navigation.AutoGotoIncremental ? incremental_ + typed : typed;
        } else {
            return false;
        }
        const int row = FindRowByPrefix(incremental_);
        if (row >= 0)
            grid_.SelectCell(grid_.Col(), row);
        return true;
    }
    if (editing && isPrintableKey(event) && !checkCell) {
        if (ShowEditor(event->text()))
            return true;
    }
    return false;
}

void TGridEditing::placeCaretAt(const QPoint& viewportPoint) {
    caretPending_ = true;
    caretPoint_ = viewportPoint;
}

bool TGridEditing::mousePress(QMouseEvent* event) {
    TExtGridData& d = Data();
    incremental_.clear();
    if (active_ && !CloseEditor(true))
        return true; // a refused value keeps its editor
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        grid_.mousePressEvent(event);
        const QPoint cell = grid_.CellFromPoint(pos);
        if (cell.x() >= 0) {
            const int realCol = d.DataColumnIndex(cell.x());
            if (OnRightClickCell)
                OnRightClickCell(cell.y(), realCol);
            if (d.URLShow && d.URLEdit && ExtUtil::IsUrl(d.Cells(realCol, cell.y())) &&
                grid_.SelectCell(cell.x(), cell.y()))
                ShowEditor();
        }
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    if (dragDrop_->Press(event))
        return true;
    const QPoint cell = grid_.CellFromPoint(pos);
    movePress_ = QPoint(-1, -1);
    moving_ = false;
    const bool nearBorder = grid_.IsNearBorder(pos.x(), pos.y());
    if (const int sized = grid_.columnBorderAt(pos.x(), pos.y()); sized >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(d.DataColumnIndex(sized), allow);
        if (!allow)
            return true; // no sizing starts
    }
    if (cell.x() >= 0 && !nearBorder) {
        const bool headerRow = cell.y() < d.FixedRows() && cell.x() >= d.FixedCols();
        const bool headerCol = cell.x() < d.FixedCols() && cell.y() >= d.FixedRows();
        if ((headerRow && (grid_.Options() & TExtStringGrid::goColMoving)) ||
            (headerCol && (grid_.Options() & TExtStringGrid::goRowMoving))) {
            movePress_ = cell;
            movePressPos_ = pos;
        }
    }
    if (d.MouseActions.CaretPositioning)
        placeCaretAt(pos);
    grid_.mousePressEvent(event);
    if (d.MouseActions.DirectEdit && cell.x() >= 0 && cell == QPoint(grid_.Col(), grid_.Row())) {
        const QRect rect = grid_.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() >= 4 && rect.right() - pos.x() >= 4)
            ShowEditor();
    }
    caretPending_ = active_ ? caretPending_ : false;
    return true;
}

bool TGridEditing::mouseMove(QMouseEvent* event) {
    if (dragDrop_->Move(event))
        return true;
    if (movePress_.x() < 0 || !(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint pos = event->position().toPoint();
    if (!moving_ && (pos - movePressPos_).manhattanLength() >= QApplication::startDragDistance())
        moving_ = true;
    if (moving_)
        grid_.viewport()->setCursor(Qt::ClosedHandCursor);
    return moving_;
}

bool TGridEditing::mouseRelease(QMouseEvent* event) {
    if (dragDrop_->Release(event))
        return true;
    if (!moving_) {
        movePress_ = QPoint(-1, -1);
        return false;
    }
    const QPoint source = movePress_;
    movePress_ = QPoint(-1, -1);
    moving_ = false;
    grid_.viewport()->unsetCursor();
    const QPoint target = grid_.CellFromPoint(event->position().toPoint());
    TExtGridData& d = Data();
    if (target.x() < 0)
        return true;
    if (source.y() < d.FixedRows() && target.x() >= d.FixedCols())
        MoveColumn(source.x(), target.x());
    else if (source.x() < d.FixedCols() && target.y() >= d.FixedRows())
        MoveRow(source.y(), target.y());
    return true;
}

// A double click is the second click of a pair, not a new press: a check box toggles once
// more (two quick clicks act as two slow ones), no second OnClickCell fires, and the editor
// opens; on a header border it fits the column instead.
bool TGridEditing::doubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return true;
    TExtGridData& d = Data();
    const QPoint pos = event->position().toPoint();
    const QPoint cell = grid_.CellFromPoint(pos);
    if (cell.x() < 0)
        return true;
    if (cell.y() < d.FixedRows() && (grid_.Options() & TExtStringGrid::goColSizing)) {
        const QRect rect = grid_.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() < 4 && cell.x() - 1 >= d.FixedCols()) {
            grid_.AutoSizeCol(cell.x() - 1);
            return true;
        }
        if (rect.right() - pos.x() < 4) {
            grid_.AutoSizeCol(cell.x());
            return true;
        }
    }
    const int realCol = d.DataColumnIndex(cell.x());
    const bool checkCell = d.HasCheckBox(realCol, cell.y());
    if (checkCell)
        grid_.toggleCheckBoxAt(cell.x(), cell.y());
    if (OnDblClickCell)
        OnDblClickCell(cell.y(), realCol);
    if (!checkCell && cell == QPoint(grid_.Col(), grid_.Row()) && !active_)
        ShowEditor();
    return true;
}

bool TGridEditing::viewportMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0)
            Zoom(notches > 0 ? 1 : -1);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragDrop_->DropEvent(event);
    default:
        return false;
    }
}

bool TGridEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_)
        return viewportMouse(event);
    if (watched == &grid_) {
        if (event->type() == QEvent::KeyPress)
            return gridKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease && active_ && !forwarding_) {
            forwarding_ = true;
            QCoreApplication::sendEvent(active_, event);
            forwarding_ = false;
            return true;
        }
        if (event->type() == QEvent::FocusIn && !closing_ && !active_ &&
            Data().Navigation.AlwaysEdit &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason)
            ShowEditor();
    }
    return false;
}
