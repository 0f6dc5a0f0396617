// Keyboard and mouse: navigation, range selection, check-box toggling and the wheel (radio
// groups, cell buttons and fixed cells pressed as buttons: ExtStringGridCellControls.cpp).
#include "ExtStringGrid.h"
#include "GridEdgeScroller.h"
#include "GridResources.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

bool TExtStringGrid::toggleCheckBoxAt(int col, int row) {
    const int realCol = m_data->DataColumnIndex(col);
    // Toggles only a normal cell: not a fixed row, not a fixed data column and not marked fixed,
    // and only one that has a check box.
    if (realCol < 0 || row < m_data->FixedRows() || realCol < m_data->FixedCols() ||
        m_data->IsFixed(realCol, row) || !m_data->HasCheckBox(realCol, row))
        return false;
    if (!(m_options & goEditing) || !m_data->IsEditable(realCol, row))
        return false;
    if (!m_data->ToggleCheckBox(realCol, row, true))
        return false;
    // The state is read after the toggle, so OnCheckBoxClick gets the new state.
    bool state = false;
    m_data->GetCheckBoxState(realCol, row, state);
    RepaintCell(col, row);
    if (OnCheckBoxClick)
        OnCheckBoxClick(realCol, row, state);
    return true;
}

// Moves the current cell by whole cells, skipping cells that refuse to be selected.
void TExtStringGrid::moveBy(int dCol, int dRow, bool extend) {
    // Each step clamps the move to the normal area, which lies between the fixed columns and rows
    // and the right fixed columns and footers. The loop stops at an edge, where clamping leaves
    // the cell unchanged, or when SelectCell accepts. A refused cell makes it try one more step in
    // the same direction; moving down from row 5 past a refusing row 6 tries row 7. The guard caps
    // the attempts at RowCount + ColCount.
    int col = Col();
    int row = Row();
    const int firstCol = m_data->FixedCols();
    const int firstRow = m_data->FixedRows();
    const int lastCol = m_data->ColCount() - 1 - m_data->FixedRightCols();
    const int lastRow = m_data->RowCount() - 1 - m_data->FixedFooters();
    for (int guard = 0; guard < m_data->RowCount() + m_data->ColCount(); ++guard) {
        // std::max keeps the upper bound from falling below the lower one, so std::clamp stays
        // valid when there are no normal columns or rows.
        const int nextCol = std::clamp(col + dCol, firstCol, std::max(firstCol, lastCol));
        const int nextRow = std::clamp(row + dRow, firstRow, std::max(firstRow, lastRow));
        if (nextCol == col && nextRow == row)
            return;
        col = nextCol;
        row = nextRow;
        if (SelectCell(col, row, extend))
            return;
    }
}

bool TExtStringGrid::focusNextPrevChild(bool next) {
    // Returning false keeps Tab inside the widget, so keyPressEvent receives it.
    if (m_options & goTabs)
        return false; // Tab moves between cells
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TExtStringGrid::keyPressEvent(QKeyEvent* event) {
    EndPanning();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A page is at least one row, so PageUp and PageDown still move when no full row is visible.
    const int page = std::max(1, VisibleRowCount());
    switch (event->key()) {
    case Qt::Key_Up:
        moveBy(0, -1, shift);
        break;
    case Qt::Key_Down:
        moveBy(0, 1, shift);
        break;
    case Qt::Key_Left:
        moveBy(-1, 0, shift);
        break;
    case Qt::Key_Right:
        moveBy(1, 0, shift);
        break;
    case Qt::Key_PageUp:
        moveBy(0, -page, shift);
        break;
    case Qt::Key_PageDown:
        moveBy(0, page, shift);
        break;
    case Qt::Key_Home:
        // Home and End move by the whole count, and moveBy clamps that to the first or last normal
        // column, or to the first or last normal row with Ctrl.
        if (ctrl)
            moveBy(0, -m_data->RowCount(), shift);
        else
            moveBy(-m_data->ColCount(), 0, shift);
        break;
    case Qt::Key_End:
        if (ctrl)
            moveBy(0, m_data->RowCount(), shift);
        else
            moveBy(m_data->ColCount(), 0, shift);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!(m_options & goTabs)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // Shift+Tab counts as going back, as Backtab does.
        const bool back = event->key() == Qt::Key_Backtab || shift;
        const int firstCol = m_data->FixedCols();
        const int lastCol = m_data->ColCount() - 1 - m_data->FixedRightCols();
        // Tab on the last normal column wraps to the first normal column of the next row, except
        // on the last normal row. Going back from the first normal column wraps to the last column
        // of the row above.
        if (!back && Col() >= lastCol) {
            if (Row() < m_data->RowCount() - 1 - m_data->FixedFooters())
                SelectCell(firstCol, Row() + 1);
        } else if (back && Col() <= firstCol) {
            if (Row() > m_data->FixedRows())
                SelectCell(lastCol, Row() - 1);
        } else {
            moveBy(back ? -1 : 1, 0, false);
        }
        break;
    }
    case Qt::Key_Space:
        toggleCheckBoxAt(Col(), Row());
        break;
    default:
        // Other keys go to the base class and return before the accept below.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

int TExtStringGrid::columnBorderAt(int x, int y) const {
    // Hits only inside the fixed header rows, and only within 3 pixels of a visible column's right
    // edge. A column whose edge is at 180 is hit for x from 177 to 183, and its index is returned.
    if (!(m_options & goColSizing))
        return -1;
    const QPoint cell = CellFromPoint(QPoint(x, y));
    if (cell.y() < 0 || cell.y() >= m_data->FixedRows())
        return -1;
    for (const Span& s : visibleColumns()) {
        const int border = s.start + s.size;
        if (std::abs(x - border) < 4)
            return s.index;
    }
    return -1;
}

int TExtStringGrid::rowBorderAt(int x, int y) const {
    // Same test for rows: inside the fixed columns, within 3 pixels of a visible row's bottom
    // edge.
    if (!(m_options & goRowSizing))
        return -1;
    const QPoint cell = CellFromPoint(QPoint(x, y));
    if (cell.x() < 0 || cell.x() >= m_data->FixedCols())
        return -1;
    for (const Span& s : visibleRows()) {
        const int border = s.start + s.size;
        if (std::abs(y - border) < 4)
            return s.index;
    }
    return -1;
}

bool TExtStringGrid::IsNearBorder(int x, int y) const {
    return columnBorderAt(x, y) >= 0 || rowBorderAt(x, y) >= 0;
}

void TExtStringGrid::PanStep(const QPoint& pointer) {
    if (!m_panning)
        return;
    // Each call moves at most one cell per axis, toward the side where the pointer is more than 5
    // pixels from the origin. A pointer 8 pixels left of and 3 below the origin gives dx -1 and dy
    // 0.
    int dx = pointer.x() < m_panOrigin.x() - 5 ? -1 : (pointer.x() > m_panOrigin.x() + 5 ? 1 : 0);
    int dy = pointer.y() < m_panOrigin.y() - 5 ? -1 : (pointer.y() > m_panOrigin.y() + 5 ? 1 : 0);
    // IntelliPan limits panning to one axis.
    if (m_data->IntelliPan == ipHorizontal)
        dy = 0;
    if (m_data->IntelliPan == ipVertical)
        dx = 0;
    // The cursor is set on every call, so it shows the direction even while nothing moves.
    viewport()->setCursor(GridResources::Cursor(GridResources::PanCursorId(dx, dy)));
    if (dx != 0 || dy != 0)
        moveBy(dx, dy, false);
}

void TExtStringGrid::EndPanning() {
    if (!m_panning)
        return;
    m_panning = false;
    viewport()->unsetCursor();
    viewport()->update();
}

void TExtStringGrid::mousePressEvent(QMouseEvent* event) {
    // A middle press starts panning when IntelliPan is on, and a second one ends it; the press is
    // taken either way.
    if (event->button() == Qt::MiddleButton && m_data->IntelliPan != ipNone) {
        if (m_panning) {
            EndPanning();
        } else {
            m_panning = true;
            m_panOrigin = event->position().toPoint();
            updateTickTimer();
            viewport()->update();
        }
        return;
    }
    EndPanning();
    hideHint();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    // Clears the per-press state so nothing left from an earlier press is released or reported.
    m_pressedHeader = QPoint(-1, -1);
    m_pressedButton = QPoint(-1, -1);
    m_skipNextRelease = false;
    pressFixedCell(CellFromPoint(pos));
    const int sizedCol = columnBorderAt(pos.x(), pos.y());
    // A column border wins over a row border. The sizes before the drag are all kept, so each move
    // is measured from the original size and endSizing can scale the others from them.
    const int sizedRow = sizedCol < 0 ? rowBorderAt(pos.x(), pos.y()) : -1;
    if (sizedCol >= 0 || sizedRow >= 0) {
        Sizing s;
        s.columns = sizedCol >= 0;
        s.index = s.columns ? sizedCol : sizedRow;
        s.origin = s.columns ? pos.x() : pos.y();
        const int count = s.columns ? m_data->ColCount() : m_data->RowCount();
        for (int i = 0; i < count; ++i)
            s.before.push_back(s.columns ? m_data->ColWidths(i) : m_data->RowHeights(i));
        m_sizing = std::move(s);
        return;
    }
    const QPoint cell = CellFromPoint(pos);
    if (cell.x() < 0)
        return;
    // A radio cell and a held cell button take the press whole: no selection, no click.
    if (pressRadioGroup(cell, pos) || pressCellButton(cell, pos))
        return;
    const int realCol = m_data->DataColumnIndex(cell.x());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Disjunct row selection: a plain press empties the set, a Ctrl press on a row of the
    // set marks it to leave the set at the release.
    m_pressedRow = -1;
    m_disjunctRemoveRow = -1;
    if (m_data->MouseActions.DisjunctRowSelect && cell.y() >= m_data->FixedRows()) {
        m_pressedRow = cell.y();
        if (!ctrl) {
            m_data->ClearRowSelect();
            m_disjunctCleared = true;
        } else if (m_data->RowSelect(cell.y())) {
            m_disjunctRemoveRow = cell.y();
        }
    }
    // A click on a link and a whole-header selection both take the press before the check box, the
    // selection and OnClickCell.
    if (clickAnchor(pos))
        return;
    if (selectWholeHeader(cell))
        return;
    // A press on the top header row is remembered, so a release on the same cell sorts by that
    // column.
    if (cell.y() == 0 && m_data->FixedRows() > 0)
        m_pressedHeader = cell;
    // The check box answers first, then the cell is selected and the click reported.
    toggleCheckBoxAt(cell.x(), cell.y());
    // Any earlier drag selection ends before a new one can start.
    endMouseSelection();
    // A drag selection starts only when SelectCell accepted the cell and goRangeSelect is set.
    if (!isFixedZone(cell.x(), cell.y()) &&
        SelectCell(cell.x(), cell.y(), event->modifiers() & Qt::ShiftModifier))
        m_selectingByMouse = (m_options & goRangeSelect) != 0;
    // The row comes first, then the data column, and fixed cells are reported too.
    if (OnClickCell)
        OnClickCell(cell.y(), realCol);
}

void TExtStringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizing) {
        // The new size is the size before the drag plus the pointer's travel since the press,
        // never below 0. A width of 80 pressed at x 200 with the pointer now at 170 becomes 50.
        const int delta = (m_sizing->columns ? pos.x() : pos.y()) - m_sizing->origin;
        const int size = std::max(0, m_sizing->before[size_t(m_sizing->index)] + delta);
        if (m_sizing->columns)
            m_data->SetColWidths(m_sizing->index, size);
        else
            m_data->SetRowHeights(m_sizing->index, size);
        return;
    }
    if (m_panning)
        return;
    if (m_selectingByMouse) {
        // While the left button is held, the selection follows the pointer and m_selectScroller
        // can scroll toward it. Without the button, the release was missed, so the selection ends.
        if (event->buttons() & Qt::LeftButton) {
            extendSelectionTo(pos);
            m_selectScroller->Follow(pos);
            return;
        }
        endMouseSelection(); // the release went elsewhere
    }
    const QPoint cell = CellFromPoint(pos);
    // The hint is hidden once the pointer leaves the hinted cell.
    if (cell != m_hintCell && m_hintCell.x() >= 0)
        hideHint();
    // Cursor precedence is column border, then row border, then header cursor, then the default;
    // trackAnchor may still switch to the hand afterwards.
    if (columnBorderAt(pos.x(), pos.y()) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else if (rowBorderAt(pos.x(), pos.y()) >= 0) {
        viewport()->setCursor(Qt::SplitVCursor);
    } else if (const int cursor = headerCursorAt(cell); cursor != 0) {
        viewport()->setCursor(GridResources::Cursor(cursor));
    } else {
        viewport()->unsetCursor();
    }
    trackAnchor(pos);
}

// The header cursor over a cell: a column header with MouseActions.ColSelect, a row header
// with RowSelect, the top-left corner with AllSelect; 0 elsewhere.
int TExtStringGrid::headerCursorAt(const QPoint& cell) const {
    if (cell.x() < 0)
        return 0;
    const bool inHeaderRow = cell.y() < m_data->FixedRows();
    const bool inHeaderCol = cell.x() < m_data->FixedCols();
    // The corner is tested first, so a cell in both a header row and a header column takes the
    // AllSelect cursor.
    if (inHeaderRow && inHeaderCol)
        return m_data->MouseActions.AllSelect ? GridResources::SelectAll : 0;
    if (inHeaderRow)
        return m_data->MouseActions.ColSelect ? GridResources::SelectColumn : 0;
    if (inHeaderCol)
        return m_data->MouseActions.RowSelect ? GridResources::SelectRow : 0;
    return 0;
}

// A press on a header with its MouseActions switch and range selection selects the whole
// column, row or every normal cell.
bool TExtStringGrid::selectWholeHeader(const QPoint& cell) {
    const int cursor = headerCursorAt(cell);
    if (cursor == 0 || !(m_options & goRangeSelect))
        return false;
    const int firstCol = m_data->FixedCols();
    const int firstRow = m_data->FixedRows();
    const int lastCol = m_data->ColCount() - 1 - m_data->FixedRightCols();
    const int lastRow = m_data->RowCount() - 1 - m_data->FixedFooters();
    // With no normal cells, nothing is selected and the press falls through to the ordinary click.
    if (lastCol < firstCol || lastRow < firstRow)
        return false;
    QRect cells(QPoint(firstCol, firstRow), QPoint(lastCol, lastRow));
    if (cursor == GridResources::SelectColumn)
        cells = QRect(QPoint(cell.x(), firstRow), QPoint(cell.x(), lastRow));
    else if (cursor == GridResources::SelectRow)
        cells = QRect(QPoint(firstCol, cell.y()), QPoint(lastCol, cell.y()));
    SetSelection(cells);
    return true;
}

// At the end of a border drag, MouseActions.AllColumnSize (AllRowSize) scales every other
// normal column (row) by the same ratio; a size that was 0 scales nothing.
void TExtStringGrid::endSizing() {
    // The sizing state is copied and cleared before any size changes or callbacks.
    const Sizing s = *m_sizing;
    m_sizing.reset();
    const int before = s.before[size_t(s.index)];
    const int after = s.columns ? m_data->ColWidths(s.index) : m_data->RowHeights(s.index);
    const bool scaleAll =
        s.columns ? m_data->MouseActions.AllColumnSize : m_data->MouseActions.AllRowSize;
    if (scaleAll && before > 0 && after != before) {
        // Dragging a column from 100 to 150 gives a ratio of 1.5, so another column of 40 becomes
        // 60. Each size is scaled from its value before the drag and capped at 65535 before
        // rounding.
        const double ratio = double(after) / before;
        // The loop starts after the fixed columns or rows but runs to the end, so right fixed
        // columns and footers are scaled as well.
        const int first = s.columns ? m_data->FixedCols() : m_data->FixedRows();
        m_data->BeginUpdate();
        for (int i = first; i < int(s.before.size()); ++i) {
            if (i == s.index)
                continue;
            const int scaled = int(std::lround(std::min(s.before[size_t(i)] * ratio, 65535.0)));
            if (s.columns)
                m_data->SetColWidths(i, scaled);
            else
                m_data->SetRowHeights(i, scaled);
        }
        m_data->EndUpdate();
    }
    // Column ends report the data column; row ends report the row. Both are reported even when the
    // size did not change.
    if (s.columns && OnEndColumnSize)
        OnEndColumnSize(m_data->DataColumnIndex(s.index));
    if (!s.columns && OnEndRowSize)
        OnEndRowSize(s.index);
}

void TExtStringGrid::extendSelectionTo(const QPoint& viewportPoint) {
    const QPoint cell = NearestScrolledCell(viewportPoint);
    // Nothing changes over the current cell or a fixed cell.
    if (cell.x() < 0 || cell == QPoint(m_data->Col(), m_data->Row()) ||
        isFixedZone(cell.x(), cell.y()))
        return;
    if (!SelectCell(cell.x(), cell.y(), true))
        endMouseSelection(); // a refused cell ends the selection where it is
}

void TExtStringGrid::endMouseSelection() {
    m_selectingByMouse = false;
    m_selectScroller->Stop();
}

void TExtStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Every button's release is accepted, but only the left one is handled.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    endMouseSelection();
    // Held fixed cells and cell buttons are released on every left release, before sizing can
    // return.
    releasePressedControls();
    if (m_sizing) {
        endSizing();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint cell = CellFromPoint(pos);
    if (m_pressedRow >= 0) {
        // The row under the mouse joins the set, or leaves it when the press marked it.
        const int row = cell.y() >= m_data->FixedRows() ? cell.y() : m_pressedRow;
        if (row < m_data->RowCount())
            m_data->SetRowSelect(row, row != m_disjunctRemoveRow);
        m_pressedRow = m_disjunctRemoveRow = -1;
        m_disjunctCleared = false;
        viewport()->update();
    }
    reportReleaseOn(cell);
    // Sorts only when the release lands on the same header cell that was pressed and not on a
    // column border. Shift is passed on to the sort.
    if (m_pressedHeader.x() >= 0 && cell == m_pressedHeader &&
        columnBorderAt(pos.x(), pos.y()) < 0) {
        const int realCol = m_data->DataColumnIndex(cell.x());
        if (realCol >= m_data->FixedCols() || m_data->SortFixedCols)
            m_data->SortByTitleClick(realCol, event->modifiers() & Qt::ShiftModifier);
        viewport()->update();
    }
    m_pressedHeader = QPoint(-1, -1);
}

void TExtStringGrid::wheelEvent(QWheelEvent* event) {
    // angleDelta counts 120 per wheel notch, so smaller high-resolution deltas give 0 and are
    // ignored. Each notch scrolls 3 rows; a delta of 240 moves TopRow up by 6.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    SetTopRow(TopRow() - notches * 3);
    event->accept();
}
