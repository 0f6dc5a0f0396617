// Moving on after an edit, incremental lookup, zoom, inserting and deleting rows, and moving
// columns and rows with their cells.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEditing.h"

#include <optional>

// Moves the current cell one step through the data area, leaving out fixed columns and rows,
// right-fixed columns and footers, in the direction AdvanceDirection gives. While goEditing is on
// it skips cells that are neither editable nor check or radio cells, and it skips cells SelectCell
// refuses. With force set, AdvanceOnEnter is ignored.
void GridEditing::AdvanceCell(bool forward, bool showEditor, bool force) {
    ExtGridData& d = Data();
    if (!d.Navigation.AdvanceOnEnter && !force)
        return;
    const int firstCol = d.FixedCols();
    const int firstRow = d.FixedRows();
    int lastCol = d.ColCount() - 1 - d.FixedRightCols();
    int lastRow = d.RowCount() - 1 - d.FixedFooters();
    // A grid with no data column or no data row has nowhere to move.
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    const bool leftRight = d.Navigation.AdvanceDirection == adLeftRight;
    const bool editing = m_grid.Options() & TExtStringGrid::goEditing;
    const QPoint start(m_grid.Col(), m_grid.Row());
    int col = start.x();
    int row = start.y();
    // The walk stops when it comes back to where it started.
    for (int64_t steps = 0; steps <= int64_t(d.RowCount()) * d.ColCount(); ++steps) {
        if (forward) {
            // Moving forward, the last cell is the bottom-right data cell in either direction.
            const bool lastCell =
                leftRight ? (col >= lastCol && row >= lastRow) : (row >= lastRow && col >= lastCol);
            if (lastCell) {
                // At the last cell with AdvanceInsert set: left-to-right adds a row below, if
                // OnCanAddRow leaves add true, and goes to its first column. Top-to-bottom adds a
                // column after the last one and goes to its first row. Without an insert the walk
                // wraps to the first data cell.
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
                    // The new column goes into the data right after the data column of the last
                    // displayed column.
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
        // Editability is checked on the data column; check and radio cells are accepted even when
        // they are not editable.
        const int realCol = d.DataColumnIndex(col);
        if (editing && !d.HasCheckOrRadio(realCol, row) && !d.IsEditable(realCol, row))
            continue;
        // When SelectCell refuses a cell, the walk goes on to the next one.
        if (!m_grid.SelectCell(col, row))
            continue;
        if (showEditor)
            ShowEditor();
        return;
    }
}

// Returns the first row from the first data row whose cell in the sort column (column 1 when
// SortShow is off) starts with s, ignoring case, or -1. For example, "ab" matches "Abc".
int GridEditing::FindRowByPrefix(const QString& s) const {
    const ExtGridData& d = Data();
    if (d.RowCount() < 2 || s.isEmpty())
        return -1;
    const int col = d.SortShow ? d.SortColumn() : 1;
    const QString wanted = s.toUpper();
    for (int row = d.FixedRows(); row < d.RowCount(); ++row)
        if (d.Cells(col, row).left(wanted.size()).toUpper() == wanted)
            return row;
    return -1;
}

// Adds delta to every column width and row height while the zoom level stays within -10 to 10. A
// size that would drop to zero or below is left as it is, so zooming back need not restore it: a
// width of 3 stays 3 at -5, then becomes 8 at +5.
void GridEditing::Zoom(int delta) {
    if (delta == 0 || m_zoom + delta < -10 || m_zoom + delta > 10)
        return;
    m_zoom += delta;
    ExtGridData& d = Data();
    d.BeginUpdate();
    for (int col = 0; col < d.ColCount(); ++col)
        if (d.ColWidths(col) + delta > 0)
            d.SetColWidths(col, d.ColWidths(col) + delta);
    for (int row = 0; row < d.RowCount(); ++row)
        if (d.RowHeights(row) + delta > 0)
            d.SetRowHeights(row, d.RowHeights(row) + delta);
    d.EndUpdate();
}

// Inserts a row at the current row, or after it when InsertPosition says so, unless OnCanInsertRow
// vetoes it, then moves the cursor to the new row in the same column.
bool GridEditing::InsertRow() {
    ExtGridData& d = Data();
    const int row = m_grid.Row();
    bool can = true;
    if (OnCanInsertRow)
        OnCanInsertRow(row, can);
    if (!can)
        return false;
    const int at = d.Navigation.InsertPosition == pInsertAfter ? row + 1 : row;
    d.InsertRows(at, 1);
    if (OnAutoInsertRow)
        OnAutoInsertRow(at);
    m_grid.SelectCell(m_grid.Col(), at);
    return true;
}

bool GridEditing::DeleteRow() {
    ExtGridData& d = Data();
    const int dataRows = d.RowCount() - d.FixedRows() - d.FixedFooters();
    const int row = m_grid.Row();
    // Nothing is deleted when there is no data row or the cursor is on a fixed row.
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
        // Whether the row was the last data row is found before removal, because afterwards its
        // index names a footer or lies past the end; the cursor then moves up one row.
        const bool wasLast = row == d.RowCount() - 1 - d.FixedFooters();
        d.RemoveRows(row, 1);
        if (wasLast)
            m_grid.SelectCell(m_grid.Col(), row - 1);
    }
    // OnAutoDeleteRow gets the row's index whether the row was emptied or removed.
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(row);
    return true;
}

// Moves a displayed column from one place to another, shifting the columns in between one place
// toward from. Texts and graphics move between the data columns DataColumnIndex gives; widths move
// between displayed columns. For example, with data columns 1 to 3, the cells of 2 and 3 move to 1
// and 2, and the old 1 lands at 3.
void GridEditing::MoveColumn(int from, int to) {
    ExtGridData& d = Data();
    if (from == to || from < 0 || to < 0 || from >= d.ColCount() || to >= d.ColCount())
        return;
    const int realFrom = d.DataColumnIndex(from);
    const int realTo = d.DataColumnIndex(to);
    const int step = realTo > realFrom ? 1 : -1;
    d.BeginUpdate();
    for (int row = 0; row < d.RowCount(); ++row) {
        const QString text = d.Cells(realFrom, row);
        const TCellGraphic* g = d.Objects(realFrom, row);
        // The graphic is copied before the shift overwrites the cell it came from.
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
    // A sort on the moved column follows it to its new data column.
    if (d.SortColumn() == realFrom)
        d.SetSortColumn(realTo);
    d.EndUpdate();
    // The handler gets data column indices, not displayed ones.
    if (OnColumnMoved)
        OnColumnMoved(realFrom, realTo);
}

// Carries a row to its new place by swapping it with each neighbour in turn. For example, moving
// from 1 to 3 swaps 1 with 2, then 2 with 3, leaving the old rows 2, 3, 1 in places 1, 2, 3.
void GridEditing::MoveRow(int from, int to) {
    ExtGridData& d = Data();
    if (from == to || from < 0 || to < 0 || from >= d.RowCount() || to >= d.RowCount())
        return;
    const int step = to > from ? 1 : -1;
    d.BeginUpdate();
    const int height = d.RowHeights(from);
    for (int r = from; r != to; r += step) {
        d.SwapRows(r, r + step);
        // Each height slides one place along with its row; the moved row's height, saved before
        // the loop, is set at the destination afterwards.
        d.SetRowHeights(r, d.RowHeights(r + step));
    }
    d.SetRowHeights(to, height);
    d.EndUpdate();
    if (OnRowMoved)
        OnRowMoved(from, to);
}
