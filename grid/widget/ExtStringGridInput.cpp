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
    const int realCol = data_->DataColumnIndex(col);
    if (realCol < 0 || row < data_->FixedRows() || realCol < data_->FixedCols() ||
        data_->IsFixed(realCol, row) || !data_->HasCheckBox(realCol, row))
        return false;
    if (!(options_ & goEditing) || !data_->IsEditable(realCol, row))
        return false;
    if (!data_->ToggleCheckBox(realCol, row, true))
        return false;
    bool state = false;
    data_->GetCheckBoxState(realCol, row, state);
    RepaintCell(col, row);
    if (OnCheckBoxClick)
        OnCheckBoxClick(realCol, row, state);
    return true;
}

// Moves the current cell by whole cells, skipping cells that refuse to be selected.
void TExtStringGrid::moveBy(int dCol, int dRow, bool extend) {
    int col = Col();
    int row = Row();
    const int firstCol = data_->FixedCols();
    const int firstRow = data_->FixedRows();
    const int lastCol = data_->ColCount() - 1 - data_->FixedRightCols();
    const int lastRow = data_->RowCount() - 1 - data_->FixedFooters();
    for (int guard = 0; guard < data_->RowCount() + data_->ColCount(); ++guard) {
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
    if (options_ & goTabs)
        return false; // Tab moves between cells
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TExtStringGrid::keyPressEvent(QKeyEvent* event) {
    EndPanning();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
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
        if (ctrl)
            moveBy(0, -data_->RowCount(), shift);
        else
            moveBy(-data_->ColCount(), 0, shift);
        break;
    case Qt::Key_End:
        if (ctrl)
            moveBy(0, data_->RowCount(), shift);
        else
            moveBy(data_->ColCount(), 0, shift);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!(options_ & goTabs)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        const bool back = event->key() == Qt::Key_Backtab || shift;
        const int firstCol = data_->FixedCols();
        const int lastCol = data_->ColCount() - 1 - data_->FixedRightCols();
        if (!back && Col() >= lastCol) {
            if (Row() < data_->RowCount() - 1 - data_->FixedFooters())
                SelectCell(firstCol, Row() + 1);
        } else if (back && Col() <= firstCol) {
            if (Row() > data_->FixedRows())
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
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

int TExtStringGrid::columnBorderAt(int x, int y) const {
    if (!(options_ & goColSizing))
        return -1;
    const QPoint cell = CellFromPoint(QPoint(x, y));
    if (cell.y() < 0 || cell.y() >= data_->FixedRows())
        return -1;
    for (const Span& s : visibleColumns()) {
        const int border = s.start + s.size;
        if (std::abs(x - border) < 4)
            return s.index;
    }
    return -1;
}

int TExtStringGrid::rowBorderAt(int x, int y) const {
    if (!(options_ & goRowSizing))
        return -1;
    const QPoint cell = CellFromPoint(QPoint(x, y));
    if (cell.x() < 0 || cell.x() >= data_->FixedCols())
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
    if (!panning_)
        return;
    int dx = pointer.x() < panOrigin_.x() - 5 ? -1 : (pointer.x() > panOrigin_.x() + 5 ? 1 : 0);
    int dy = pointer.y() < panOrigin_.y() - 5 ? -1 : (pointer.y() > panOrigin_.y() + 5 ? 1 : 0);
    if (data_->IntelliPan == ipHorizontal)
        dy = 0;
    if (data_->IntelliPan == ipVertical)
        dx = 0;
    viewport()->setCursor(GridResources::Cursor(GridResources::PanCursorId(dx, dy)));
    if (dx != 0 || dy != 0)
        moveBy(dx, dy, false);
}

void TExtStringGrid::EndPanning() {
    if (!panning_)
        return;
    panning_ = false;
    viewport()->unsetCursor();
    viewport()->update();
}

void TExtStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && data_->IntelliPan != ipNone) {
        if (panning_) {
            EndPanning();
        } else {
            panning_ = true;
            panOrigin_ = event->position().toPoint();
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
    pressedHeader_ = QPoint(-1, -1);
    pressedButton_ = QPoint(-1, -1);
    skipNextRelease_ = false;
    pressFixedCell(CellFromPoint(pos));
    const int sizedCol = columnBorderAt(pos.x(), pos.y());
    const int sizedRow = sizedCol < 0 ? rowBorderAt(pos.x(), pos.y()) : -1;
    if (sizedCol >= 0 || sizedRow >= 0) {
        Sizing s;
        s.columns = sizedCol >= 0;
        s.index = s.columns ? sizedCol : sizedRow;
        s.origin = s.columns ? pos.x() : pos.y();
        const int count = s.columns ? data_->ColCount() : data_->RowCount();
        for (int i = 0; i < count; ++i)
            s.before.push_back(s.columns ? data_->ColWidths(i) : data_->RowHeights(i));
        sizing_ = std::move(s);
        return;
    }
    const QPoint cell = CellFromPoint(pos);
    if (cell.x() < 0)
        return;
    // A radio cell and a held cell button take the press whole: no selection, no click.
    if (pressRadioGroup(cell, pos) || pressCellButton(cell, pos))
        return;
    const int realCol = data_->DataColumnIndex(cell.x());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Disjunct row selection: a plain press empties the set, a Ctrl press on a row of the
    // set marks it to leave the set at the release.
    pressedRow_ = -1;
    disjunctRemoveRow_ = -1;
    if (data_->MouseActions.DisjunctRowSelect && cell.y() >= data_->FixedRows()) {
        pressedRow_ = cell.y();
        if (!ctrl) {
            data_->ClearRowSelect();
            disjunctCleared_ = true;
        } else if (data_->RowSelect(cell.y())) {
            disjunctRemoveRow_ = cell.y();
        }
    }
    if (clickAnchor(pos))
        return;
    if (selectWholeHeader(cell))
        return;
    if (cell.y() == 0 && data_->FixedRows() > 0)
        pressedHeader_ = cell;
    // The check box answers first, then the cell is selected and the click reported.
    toggleCheckBoxAt(cell.x(), cell.y());
    endMouseSelection();
    if (!isFixedZone(cell.x(), cell.y()) &&
        SelectCell(cell.x(), cell.y(), event->modifiers() & Qt::ShiftModifier))
        selectingByMouse_ = (options_ & goRangeSelect) != 0;
    if (OnClickCell)
        OnClickCell(cell.y(), realCol);
}

void TExtStringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (sizing_) {
        const int delta = (sizing_->columns ? pos.x() : pos.y()) - sizing_->origin;
        const int size = std::max(0, sizing_->before[size_t(sizing_->index)] + delta);
        if (sizing_->columns)
            data_->SetColWidths(sizing_->index, size);
        else
            data_->SetRowHeights(sizing_->index, size);
        return;
    }
    if (panning_)
        return;
    if (selectingByMouse_) {
        if (event->buttons() & Qt::LeftButton) {
            extendSelectionTo(pos);
            selectScroller_->Follow(pos);
            return;
        }
        endMouseSelection(); // the release went elsewhere
    }
    const QPoint cell = CellFromPoint(pos);
    if (cell != hintCell_ && hintCell_.x() >= 0)
        hideHint();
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
    const bool inHeaderRow = cell.y() < data_->FixedRows();
    const bool inHeaderCol = cell.x() < data_->FixedCols();
    if (inHeaderRow && inHeaderCol)
        return data_->MouseActions.AllSelect ? GridResources::kSelectAll : 0;
    if (inHeaderRow)
        return data_->MouseActions.ColSelect ? GridResources::kSelectColumn : 0;
    if (inHeaderCol)
        return data_->MouseActions.RowSelect ? GridResources::kSelectRow : 0;
    return 0;
}

// A press on a header with its MouseActions switch and range selection selects the whole
// column, row or every normal cell.
bool TExtStringGrid::selectWholeHeader(const QPoint& cell) {
    const int cursor = headerCursorAt(cell);
    if (cursor == 0 || !(options_ & goRangeSelect))
        return false;
    const int firstCol = data_->FixedCols();
    const int firstRow = data_->FixedRows();
    const int lastCol = data_->ColCount() - 1 - data_->FixedRightCols();
    const int lastRow = data_->RowCount() - 1 - data_->FixedFooters();
    if (lastCol < firstCol || lastRow < firstRow)
        return false;
    QRect cells(QPoint(firstCol, firstRow), QPoint(lastCol, lastRow));
    if (cursor == GridResources::kSelectColumn)
        cells = QRect(QPoint(cell.x(), firstRow), QPoint(cell.x(), lastRow));
    else if (cursor == GridResources::kSelectRow)
        cells = QRect(QPoint(firstCol, cell.y()), QPoint(lastCol, cell.y()));
    SetSelection(cells);
    return true;
}

// At the end of a border drag, MouseActions.AllColumnSize (AllRowSize) scales every other
// normal column (row) by the same ratio; a size that was 0 scales nothing.
void TExtStringGrid::endSizing() {
    const Sizing s = *sizing_;
    sizing_.reset();
    const int before = s.before[size_t(s.index)];
    const int after = s.columns ? data_->ColWidths(s.index) : data_->RowHeights(s.index);
    const bool scaleAll =
        s.columns ? data_->MouseActions.AllColumnSize : data_->MouseActions.AllRowSize;
    if (scaleAll && before > 0 && after != before) {
        const double ratio = double(after) / before;
        const int first = s.columns ? data_->FixedCols() : data_->FixedRows();
        data_->BeginUpdate();
        for (int i = first; i < int(s.before.size()); ++i) {
            if (i == s.index)
                continue;
            const int scaled = int(std::lround(std::min(s.before[size_t(i)] * ratio, 65535.0)));
            if (s.columns)
                data_->SetColWidths(i, scaled);
            else
                data_->SetRowHeights(i, scaled);
        }
        data_->EndUpdate();
    }
    if (s.columns && OnEndColumnSize)
        OnEndColumnSize(data_->DataColumnIndex(s.index));
    if (!s.columns && OnEndRowSize)
        OnEndRowSize(s.index);
}

void TExtStringGrid::extendSelectionTo(const QPoint& viewportPoint) {
    const QPoint cell = NearestScrolledCell(viewportPoint);
    if (cell.x() < 0 || cell == QPoint(data_->Col(), data_->Row()) ||
        isFixedZone(cell.x(), cell.y()))
        return;
    if (!SelectCell(cell.x(), cell.y(), true))
        endMouseSelection(); // a refused cell ends the selection where it is
}

void TExtStringGrid::endMouseSelection() {
    selectingByMouse_ = false;
    selectScroller_->Stop();
}

void TExtStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    endMouseSelection();
    releasePressedControls();
    if (sizing_) {
        endSizing();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint cell = CellFromPoint(pos);
    if (pressedRow_ >= 0) {
        // The row under the mouse joins the set, or leaves it when the press marked it.
        const int row = cell.y() >= data_->FixedRows() ? cell.y() : pressedRow_;
        if (row < data_->RowCount())
            data_->SetRowSelect(row, row != disjunctRemoveRow_);
        pressedRow_ = disjunctRemoveRow_ = -1;
        disjunctCleared_ = false;
        viewport()->update();
    }
    reportReleaseOn(cell);
    if (pressedHeader_.x() >= 0 && cell == pressedHeader_ && columnBorderAt(pos.x(), pos.y()) < 0) {
        const int realCol = data_->DataColumnIndex(cell.x());
        if (realCol >= data_->FixedCols() || data_->SortFixedCols)
            data_->SortByTitleClick(realCol, event->modifiers() & Qt::ShiftModifier);
        viewport()->update();
    }
    pressedHeader_ = QPoint(-1, -1);
}

void TExtStringGrid::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    SetTopRow(TopRow() - notches * 3);
    event->accept();
}
