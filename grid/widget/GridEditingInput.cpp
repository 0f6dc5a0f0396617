// The grid's keys and mouse as editing sees them: keys that open editors, insert and delete
// rows and look rows up; presses that close editors, open them directly, start drags and move
// headers; double and right clicks; Ctrl+wheel zoom; drop events.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridDragDrop.h"
#include "GridEditing.h"
#include "GridMoveFeedback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

// A key counts as typed text when its first character is neither a control character below 32 nor
// DEL, and no Ctrl, Alt or Meta is held. Shift is allowed, so capitals count. Keys with empty
// text, such as arrows, never count.
bool IsPrintableKey(const QKeyEvent* event) {
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(127) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// Returning true swallows the key; false lets the grid handle it itself. The tests run in a fixed
// order: forwarding to an open editor, F2, Enter, Escape, clipboard shortcuts, row insertion and
// deletion, the incremental lookup, and last, typing that opens an editor.
bool GridEditing::gridKey(QKeyEvent* event) {
    ExtGridData& d = Data();
    if (m_active) {
        // A key sent to the grid while its editor is open belongs to the editor (once: a key
        // the editor leaves comes back to the grid as its parent).
        if (m_forwarding)
            return false;
        // The flag is set only while the key is being sent. The same key coming back through this
        // filter therefore goes to the grid instead of being sent to the editor again without end.
        m_forwarding = true;
        QCoreApplication::sendEvent(m_active, event);
        m_forwarding = false;
        return true;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool editing = m_grid.Options() & TExtStringGrid::goEditing;
    const int realCol = CurrentDataCol();
    // Check boxes and radio groups choose by themselves: Enter moves on, typing opens nothing.
    const bool checkCell = d.HasCheckOrRadio(realCol, m_grid.Row());
    if (key == Qt::Key_F2 && editing) {
        ShowEditor();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (checkCell) {
            // Enter moves to the next cell and Shift+Enter to the previous one.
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
    // Clipboard shortcuts are tried before the row keys. Delete below ignores Shift and Ctrl, so
    // Shift+Delete deletes a row only when AllowClipboardShortCuts is off.
    if (d.Navigation.AllowClipboardShortCuts && handleClipboardKey(key, mods))
        return true;
    if (key == Qt::Key_Insert &&
        !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) &&
        d.Navigation.AllowInsertRow)
        return InsertRow() || true;
    if (key == Qt::Key_Delete && !(mods & Qt::AltModifier) && d.Navigation.AllowDeleteRow)
        return DeleteRow() || true;
    // A grid that does not edit uses typed keys to find a row. The search text is upper case. With
    // AutoGotoIncremental each key appends and Backspace drops the last character; otherwise each
    // key starts a new search. Typing "a" then "b" searches "AB" in the first case and "B" in the
    // second. Other keys return false, so arrows still navigate.
    if (!editing && d.Navigation.AutoGotoWhenSorted) {
        if (key == Qt::Key_Backspace && d.Navigation.AutoGotoIncremental) {
            m_incremental.chop(1);
        } else if (IsPrintableKey(event)) {
            const QString typed = event->text().toUpper();
            m_incremental = d.Navigation.AutoGotoIncremental ? m_incremental + typed : typed;
        } else {
            return false;
        }
        // A negative row means no match: the selection stays, but the key is still consumed. Only
        // the row changes.
        const int row = FindRowByPrefix(m_incremental);
        if (row >= 0)
            m_grid.SelectCell(m_grid.Col(), row);
        return true;
    }
    // The typed text is handed to the new editor; when ShowEditor refuses, the key falls through
    // to the grid.
    if (editing && IsPrintableKey(event) && !checkCell) {
        if (ShowEditor(event->text()))
            return true;
    }
    return false;
}

void GridEditing::placeCaretAt(const QPoint& viewportPoint) {
    // Only stored here; mousePress clears the flag again when no editor ends up open.
    m_caretPending = true;
    m_caretPoint = viewportPoint;
}

bool GridEditing::mousePress(QMouseEvent* event) {
    ExtGridData& d = Data();
    // Any press ends an incremental lookup, so the next typed key starts a fresh search.
    m_incremental.clear();
    // If the open editor's value is refused, the press is swallowed: the grid neither moves nor
    // starts a drag.
    if (m_active && !CloseEditor(true))
        return true; // a refused value keeps its editor
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // The grid handles the right press first, so the selection reacts before OnRightClickCell
        // gets the row and data column. A URL cell opens its editor only when SelectCell
        // succeeded. Every right press is consumed.
        m_grid.mousePressEvent(event);
        const QPoint cell = m_grid.CellFromPoint(pos);
        if (cell.x() >= 0) {
            const int realCol = d.DataColumnIndex(cell.x());
            if (OnRightClickCell)
                OnRightClickCell(cell.y(), realCol);
            if (d.URLShow && d.URLEdit && ExtUtil::IsUrl(d.Cells(realCol, cell.y())) &&
                m_grid.SelectCell(cell.x(), cell.y()))
                ShowEditor();
        }
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    // Drag and drop gets the press first; when it takes it, no move, sizing or editing starts.
    if (m_dragDrop->Press(event))
        return true;
    const QPoint cell = m_grid.CellFromPoint(pos);
    m_movePress = QPoint(-1, -1);
    m_moving = false;
    hideMoveArrows();
    m_moveFeedback->Stop();
    const bool nearBorder = m_grid.IsNearBorder(pos.x(), pos.y());
    // OnColumnSize gets the data column of the border under the press and can veto. Returning here
    // keeps the press from the grid, so no sizing starts.
    if (const int sized = m_grid.columnBorderAt(pos.x(), pos.y()); sized >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(d.DataColumnIndex(sized), allow);
        if (!allow)
            return true; // no sizing starts
    }
    // A press near a border is left to sizing. Only a fixed-row cell over a scrollable column, or
    // a fixed-column cell beside a scrollable row, becomes a move candidate; corner cells never
    // do. The move itself starts in mouseMove.
    if (cell.x() >= 0 && !nearBorder) {
        const bool headerRow = cell.y() < d.FixedRows() && cell.x() >= d.FixedCols();
        const bool headerCol = cell.x() < d.FixedCols() && cell.y() >= d.FixedRows();
        if ((headerRow && (m_grid.Options() & TExtStringGrid::goColMoving)) ||
            (headerCol && (m_grid.Options() & TExtStringGrid::goRowMoving))) {
            m_movePress = cell;
            m_movePressPos = pos;
        }
    }
    if (d.MouseActions.CaretPositioning)
        placeCaretAt(pos);
    m_grid.mousePressEvent(event);
    // The editor opens when the pressed cell is current after the grid's handling, whether it
    // already was or just became so, and the press lies at least 4 pixels inside both side edges.
    // Example: a cell spanning x 100 to 179 opens for x 104 to 175, but a press at x 102 does not.
    if (d.MouseActions.DirectEdit && cell.x() >= 0 && cell == QPoint(m_grid.Col(), m_grid.Row())) {
        const QRect rect = m_grid.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() >= 4 && rect.right() - pos.x() >= 4)
            ShowEditor();
    }
    // Without an open editor the stored caret point is dropped, so it cannot apply to a later
    // opening.
    m_caretPending = m_active ? m_caretPending : false;
    return true;
}

bool GridEditing::mouseMove(QMouseEvent* event) {
    if (m_dragDrop->Move(event))
        return true;
    if (m_movePress.x() < 0)
        return false;
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the move ends where it began.
        endMove(false, pos);
        return false;
    }
    // The move starts once the pointer has travelled startDragDistance by Manhattan length:
    // pressed at (50, 10) and now at (56, 14) counts as 10. The feedback is told whether a column
    // is moving.
    if (!m_moving &&
        (pos - m_movePressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_moving = true;
        if (Data().EnhRowColMove)
            m_moveFeedback->Start(m_movePress, m_movePress.y() < Data().FixedRows(),
                                  m_movePressPos);
    }
    // Until the threshold is reached this returns false and the grid keeps the moves. Afterwards
    // the cursor, feedback and arrows follow every move, and the grid sees none.
    if (m_moving) {
        m_grid.viewport()->setCursor(Qt::ClosedHandCursor);
        m_moveFeedback->Follow(pos);
        showMoveArrows(pos);
    }
    return m_moving;
}

void GridEditing::hideMoveArrows() {
    for (int direction = 0; direction < 4; ++direction)
        m_grid.Arrow(direction)->hide();
}

void GridEditing::showMoveArrows(const QPoint& viewportPoint) {
    ExtGridData& d = Data();
    // Hiding first means no arrows remain when the target is invalid or equals the source.
    hideMoveArrows();
    const QPoint target = m_moveFeedback->Target(viewportPoint);
    if (!d.EnhRowColMove || target.x() < 0)
        return;
    // Each arrow is placed by its tip (11 by 11 pixels, the tip in the middle of one side).
    auto place = [&](int direction, const QPoint& tipInViewport) {
        static const QPoint tips[4] = {{5, 0}, {5, 8}, {8, 5}, {0, 5}};
        TArrowWindow* arrow = m_grid.Arrow(direction);
        // The arrow's top-left is the global tip point minus the tip's offset. Direction 1, tip at
        // (5, 8), aimed at global (200, 30), lands at (195, 22).
        arrow->move(m_viewport->mapToGlobal(tipInViewport) - tips[direction]);
        arrow->show();
    };
    const bool column = m_movePress.y() < d.FixedRows();
    if (column) {
        if (target.x() < d.FixedCols() || target.x() == m_movePress.x())
            return;
        // The header spans every fixed row of the target column; max keeps row 0 valid when there
        // are no fixed rows.
        const QRect header =
            m_grid.CellRect(target.x(), 0)
                .united(m_grid.CellRect(target.x(), std::max(0, d.FixedRows() - 1)));
        // Moved right it lands after the target column, moved left before it.
        const int gap = target.x() > m_movePress.x() ? header.right() + 1 : header.left();
        // Arrow 1 sits above the header with its tip on the top edge; arrow 0 sits below it with
        // its tip just under the bottom. Example: column 2 dragged onto column 5, whose header
        // ends at x 399, gives a gap at x 400.
        place(1, QPoint(gap, header.top()));
        place(0, QPoint(gap, header.bottom() + 1));
    } else {
        if (target.y() < d.FixedRows() || target.y() == m_movePress.y())
            return;
        const QRect header =
            m_grid.CellRect(0, target.y())
                .united(m_grid.CellRect(std::max(0, d.FixedCols() - 1), target.y()));
        // Rows mirror columns: arrow 2 sits left of the header with its tip on the left edge, and
        // arrow 3 sits right of it with its tip just past the right edge.
        const int gap = target.y() > m_movePress.y() ? header.bottom() + 1 : header.top();
        place(2, QPoint(header.left(), gap));
        place(3, QPoint(header.right() + 1, gap));
    }
}

bool GridEditing::mouseRelease(QMouseEvent* event) {
    if (m_dragDrop->Release(event))
        return true;
    hideMoveArrows();
    // Without a started move the pending press is dropped and the release goes to the grid, so a
    // header click below the threshold stays an ordinary click.
    if (!m_moving) {
        m_movePress = QPoint(-1, -1);
        return false;
    }
    // The grid does not see this release: its pressed header rises here.
    m_grid.releasePressedControls();
    endMove(true, event->position().toPoint());
    return true;
}

void GridEditing::endMove(bool land, const QPoint& viewportPoint) {
    hideMoveArrows();
    // Source and state are taken and cleared before any moving, so the grid is idle again whether
    // the move lands, is cancelled or has no target.
    const QPoint source = m_movePress;
    const bool wasMoving = m_moving;
    m_movePress = QPoint(-1, -1);
    m_moving = false;
    ExtGridData& d = Data();
    const QPoint target = m_moveFeedback->Target(viewportPoint);
    m_moveFeedback->Stop();
    if (!wasMoving)
        return;
    m_grid.viewport()->unsetCursor();
    if (!land || target.x() < 0)
        return;
    // Source and target are display cells: a column moves when the press was in the fixed rows,
    // and a row moves when it was in the fixed columns, each only onto a scrollable target.
    if (source.y() < d.FixedRows() && target.x() >= d.FixedCols())
        MoveColumn(source.x(), target.x());
    else if (source.x() < d.FixedCols() && target.y() >= d.FixedRows())
        MoveRow(source.y(), target.y());
}

// A double click is the second click of a pair, not a new press: a check box toggles once
// more (two quick clicks act as two slow ones), no second OnClickCell fires, and the editor
// opens; on a header border it fits the column instead.
bool GridEditing::doubleClick(QMouseEvent* event) {
    // Other buttons' double clicks are swallowed, as are those outside any cell.
    if (event->button() != Qt::LeftButton)
        return true;
    ExtGridData& d = Data();
    const QPoint pos = event->position().toPoint();
    const QPoint cell = m_grid.CellFromPoint(pos);
    if (cell.x() < 0)
        return true;
    // Within 4 pixels of a header cell's left edge, the column before it is fitted, if that column
    // is scrollable; within 4 pixels of the right edge, this column is fitted. Example: column 3
    // spanning x 100 to 179, a click at x 102 fits column 2 and one at x 177 fits column 3.
    if (cell.y() < d.FixedRows() && (m_grid.Options() & TExtStringGrid::goColSizing)) {
        const QRect rect = m_grid.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() < 4 && cell.x() - 1 >= d.FixedCols()) {
            m_grid.AutoSizeCol(cell.x() - 1);
            m_grid.m_skipNextRelease = true;
            return true;
        }
        if (rect.right() - pos.x() < 4) {
            m_grid.AutoSizeCol(cell.x());
            m_grid.m_skipNextRelease = true;
            return true;
        }
    }
    m_grid.pressFixedCell(cell);
    // The second press chooses a radio item or holds a cell button as the first one did.
    if (m_grid.pressRadioGroup(cell, pos) || m_grid.pressCellButton(cell, pos))
        return true;
    const int realCol = d.DataColumnIndex(cell.x());
    // Only check boxes toggle here; radio items were taken by pressRadioGroup above.
    const bool checkCell = d.HasCheckBox(realCol, cell.y());
    if (checkCell)
        m_grid.toggleCheckBoxAt(cell.x(), cell.y());
    if (OnDblClickCell)
        OnDblClickCell(cell.y(), realCol);
    if (!checkCell && cell == QPoint(m_grid.Col(), m_grid.Row()) && !m_active)
        ShowEditor();
    return true;
}

bool GridEditing::viewportMouse(QEvent* event) {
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
        // One notch is 120 units of angleDelta, and any whole number of notches zooms one step in
        // its direction: 240 zooms in once, -360 out once. Smaller deltas zoom nothing but are
        // still consumed.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0)
            Zoom(notches > 0 ? 1 : -1);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return m_dragDrop->DropEvent(event);
    default:
        return false;
    }
}

bool GridEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport)
        return viewportMouse(event);
    if (watched == &m_grid) {
        if (event->type() == QEvent::KeyPress)
            return gridKey(static_cast<QKeyEvent*>(event));
        // Releases follow presses to the open editor under the same guard, so a release the editor
        // passes back is not sent again.
        if (event->type() == QEvent::KeyRelease && m_active && !m_forwarding) {
            m_forwarding = true;
            QCoreApplication::sendEvent(m_active, event);
            m_forwarding = false;
            return true;
        }
        // With AlwaysEdit, focus arriving at the grid opens the editor, except while one is
        // closing or open, or for OtherFocusReason, which setFocus() sends when given no reason.
        // The event still passes on.
        if (event->type() == QEvent::FocusIn && !m_closing && !m_active &&
            Data().Navigation.AlwaysEdit &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason)
            ShowEditor();
    }
    return false;
}

bool GridEditing::handleClipboardKey(int key, Qt::KeyboardModifiers mods) {
    // Only these four modifiers are compared, and ctrl and shift each mean that modifier alone, so
    // Ctrl+Shift+V is no paste.
    const Qt::KeyboardModifiers held =
        mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = held == Qt::ControlModifier;
    const bool shift = held == Qt::ShiftModifier;
    // A missing handler allows the action; a set one can clear the flag to veto it.
    const auto ask = [](const std::function<void(bool&)>& event) {
        bool allow = true;
        if (event)
            event(allow);
        return allow;
    };
    if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
        if (ask(OnClipboardCut))
            m_grid.CutSelectionToClipboard();
        // The shortcut is consumed even when vetoed, so Shift+Delete never falls through to row
        // deletion.
        return true;
    }
    if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
        if (ask(OnClipboardPaste)) {
            const TExtStringGrid::PasteOutcome outcome = m_grid.PasteSelectionFromClipboard();
            // When fewer fields are written than outcome.fields, the paste beeps and reports both
            // numbers: 4 of 6 calls OnPasteIncomplete(4, 6).
            if (outcome.written < outcome.fields) {
                QApplication::beep();
                if (OnPasteIncomplete)
                    OnPasteIncomplete(outcome.written, outcome.fields);
            }
        }
        return true;
    }
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) {
        if (ask(OnClipboardCopy))
            m_grid.CopySelectionToClipboard();
        return true;
    }
    return false;
}
