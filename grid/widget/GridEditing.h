// GridEditing: editing, keyboard navigation and the extra mouse actions of one
// TExtStringGrid (grid.Editing()). It watches the grid and its viewport, opens the editor that
// the cell's editor type names over the current cell, writes the value back into the cell's
// real column, validates it and moves on; it adds insert and delete of rows, moving to the
// next cell, incremental lookup, zoom, double and right clicks, moving columns and rows by
// their headers, and drag and drop (GridDragDrop.h).
//
// Public interface for the windows: set OnGetEditorType / OnCanEditCell on the grid's data,
// the events below on this object, and call ShowEditor / CloseEditor to drive an edit.
// Columns passed by the events are real columns; the row-first events say so in their order.
#pragma once

#include "ExtGridOptions.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class TExtStringGrid;
class ExtGridData;
class TExtInplaceEdit;
class GridMemoEdit;
class TGridSpin;
class TGridCombo;
class TGridDatePicker;
class TGridCheckBox;
class TGridEditBtn;
class TGridUnitEditBtn;
class TGridButton;
class GridDragDrop;
class GridMoveFeedback;
class QWidget;
class QKeyEvent;
class QMouseEvent;

class GridEditing : public QObject {
    Q_OBJECT
public:
    explicit GridEditing(TExtStringGrid& grid);
    ~GridEditing() override;
    TExtStringGrid& Grid() const { return m_grid; }
    ExtGridData& Data() const;

    // --- the edit -------------------------------------------------------------------------
    // Opens the editor of the current cell when the grid edits and the cell may be edited;
    // `typed` (a typed text) replaces the text editor's text. Returns whether one opened.
    bool ShowEditor(const QString& typed = {});
    // Commit: writes the value into the cell and validates it; a refused value keeps the
    // editor open and returns false. Without commit nothing is written.
    bool CloseEditor(bool commit);
    bool EditActive() const { return m_active != nullptr; }
    TEditorType EditorType() const { return m_type; }
    QWidget* ActiveEditor() const { return m_active; }
    // Undoes the last edit of the current cell (Escape on the grid): the cell gets back the
    // text it had when its editor opened, while it still holds what that edit wrote.
    void RestoreCellText();
    // Fires OnCellValidate when the remembered cell's text changed; false keeps the edit.
    bool ValidateCell();
    // Fires OnEllipsClick for the current cell; the handler may change s.
    void EllipsClick(QString& s);
    QString SavedCellText;

    // Editors, created once with the grid's viewport as parent and kept hidden.
    TExtInplaceEdit& TextEditor();
    // The multi-line text editor: the text types but passwords and numbers open it when the
    // grid wraps words or has multi-line cells, and the cell has no edit mask.
    GridMemoEdit& MemoEditor();
    TGridSpin& SpinEditor();
    TGridCombo& ComboEditor();
    TGridDatePicker& DateEditor();
    TGridCheckBox& CheckEditor();
    TGridEditBtn& EditBtnEditor();
    TGridUnitEditBtn& UnitEditor();
    TGridButton& ButtonEditor();

    // --- navigation ------------------------------------------------------------------------
    // Moves to the next (previous) cell in Navigation.AdvanceDirection, skipping cells that
    // cannot be edited and stopping where it started. Nothing without AdvanceOnEnter unless
    // force.
    void AdvanceCell(bool forward, bool showEditor, bool force);
    // The first normal row whose cell in the sort column (column 1 without SortShow) begins
    // with s, upper-cased; -1 when none.
    int FindRowByPrefix(const QString& s) const;
    QString IncrementalText() const { return m_incremental; }
    // Every column width and row height grows by delta while the step stays in -10..10.
    void Zoom(int delta);
    int ZoomStep() const { return m_zoom; }
    bool InsertRow();
    bool DeleteRow();
    // Moves a displayed column (row) with its cells, graphics and width to another place.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

    // Completion from LookupItems in the text editor (and from the items in the combo).
    bool Lookup = false;
    bool LookupCaseSensitive = false;
    // Leaving an editor adds its text to LookupItems (the combo: to its items).
    bool LookupHistory = false;

    GridDragDrop& DragDrop() const { return *m_dragDrop; }
    // The picture and scrolling that follow a column or row moved by its header.
    GridMoveFeedback& MoveFeedback() const { return *m_moveFeedback; }

    // --- events --------------------------------------------------------------------------
    std::function<void(int col, int row, QString& value, bool& valid)> OnCellValidate;
    // A choice the user makes in the combo editor: an item (activated) or, in the edit style,
    // typed text with itemIndex -1. The item the editor opens on is no choice.
    std::function<void(int col, int row, int itemIndex, const QString& selection)> OnComboChange;
    std::function<void(int col, int row, int value, bool up)> OnSpinClick;
    std::function<void(int col, int row, double value, bool up)> OnFloatSpinClick;
    std::function<void(int col, int row, const QDateTime& value, bool up)> OnDateSpinClick;
    std::function<void(int col, int row, const QDateTime& value, bool up)> OnTimeSpinClick;
    std::function<void(int col, int row, QString& value)> OnEllipsClick;
    // The edit mask of a cell (real column) for the one-line text editor; empty for none.
    std::function<void(int col, int row, QString& mask)> OnGetEditMask;
    std::function<void(bool& allow)> OnClipboardCopy;
    std::function<void(bool& allow)> OnClipboardCut;
    std::function<void(bool& allow)> OnClipboardPaste;
    // A paste by the keys that left fields out (cells that do not take them, or a grid that
    // does not edit): the grid beeps, then tells this handler how many of the fields went in.
    std::function<void(int written, int fields)> OnPasteIncomplete;
    std::function<void(int row, int col)> OnDblClickCell;
    std::function<void(int row, int col)> OnRightClickCell;
    std::function<void(int row, bool& canInsert)> OnCanInsertRow;
    std::function<void(int row)> OnAutoInsertRow;
    std::function<void(int row, bool& canDelete)> OnCanDeleteRow;
    std::function<void(int row)> OnAutoDeleteRow;
    std::function<void(bool& canAdd)> OnCanAddRow;
    std::function<void(int row)> OnAutoAddRow;
    // Before the current cell changes (columns are real); each sees the answers before it.
    std::function<void(int oldRow, int newRow, bool& allow)> OnRowChanging;
    std::function<void(int oldCol, int newCol, bool& allow)> OnColChanging;
    std::function<void(int oldRow, int oldCol, int newRow, int newCol, bool& allow)> OnCellChanging;
    std::function<void(int col)> OnAutoInsertCol;
    std::function<void(int fromCol, int toCol)> OnColumnMoved;
    // A press on a header border would size this column; clearing allow stops it.
    std::function<void(int col, bool& allow)> OnColumnSize;
    std::function<void(int fromRow, int toRow)> OnRowMoved;

    // --- called by the editors --------------------------------------------------------------
    // A key that may close the active editor: true when it was handled here.
    bool EditorKey(QWidget* editor, QKeyEvent* event);
    // The editor lost the focus to something other than the grid's own editing.
    void EditorFocusLost(QWidget* editor);
    bool Closing() const { return m_closing; }
    // The grid is about to make another cell current: an open editor writes its cell first
    // (a refused value keeps the current cell), then the changing events may refuse the move.
    bool CellChanging(int newCol, int newRow);
    int CurrentDataCol() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(QKeyEvent* event);
    // Ctrl+X / Shift+Delete, Ctrl+V / Shift+Insert, Ctrl+C / Ctrl+Insert: asks the clipboard
    // event and cuts, pastes or copies; false when the key is none of them.
    bool handleClipboardKey(int key, Qt::KeyboardModifiers mods);
    bool viewportMouse(QEvent* event);
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool doubleClick(QMouseEvent* event);
    void passKeyToGrid(int key, Qt::KeyboardModifiers modifiers);
    bool canEditCurrent();
    QString editorValue() const;
    // Caret, length and selection of the open text editor, one-line or multi-line.
    int textCaret() const;
    int textLength() const;
    bool textHasSelection() const;
    void loadEditor();
    void takeCellColors(QWidget& editor, int realCol, int row);
    void placeCaretAt(const QPoint& viewportPoint);
    // With EnhRowColMove, two arrows point at the gap where the moved column (row) would land.
    void showMoveArrows(const QPoint& viewportPoint);
    void hideMoveArrows();
    // Ends a header move; `land` moves the column (row) to the target at viewportPoint.
    void endMove(bool land, const QPoint& viewportPoint);

    TExtStringGrid& m_grid;
    QWidget* m_viewport;
    TEditorType m_type = etText;
    QWidget* m_active = nullptr;
    QString m_rememberedText;
    QPoint m_rememberedCell{-1, -1};
    bool m_closing = false;
    bool m_forwarding = false;
    bool m_undoable = false;
    QPoint m_writtenCell{-1, -1};
    QString m_writtenText;
    bool m_caretPending = false;
    QPoint m_caretPoint;
    QString m_incremental;
    int m_zoom = 0;
    // A press on a header that may start a move of its column or row.
    QPoint m_movePress{-1, -1};
    QPoint m_movePressPos;
    bool m_moving = false;
    TExtInplaceEdit* m_textEditor = nullptr;
    GridMemoEdit* m_memo = nullptr;
    TGridSpin* m_spin = nullptr;
    TGridCombo* m_combo = nullptr;
    TGridDatePicker* m_date = nullptr;
    TGridCheckBox* m_check = nullptr;
    TGridEditBtn* m_editBtn = nullptr;
    TGridUnitEditBtn* m_unit = nullptr;
    TGridButton* m_button = nullptr;
    GridDragDrop* m_dragDrop = nullptr;
    GridMoveFeedback* m_moveFeedback = nullptr;
};
