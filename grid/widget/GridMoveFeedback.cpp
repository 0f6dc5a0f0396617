/*
 * Shows a picture of the column or row being dragged by its header, which follows the pointer, and
 * scrolls the grid near its edges through GridEdgeScroller. Start grabs the strip and shows it,
 * Follow moves it and drives the scroller, and Stop hides both; Target maps a point to the nearest
 * cell.
 */
#include "GridMoveFeedback.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEdgeScroller.h"
#include "MoveDragWindow.h"

#include <algorithm>

GridMoveFeedback::GridMoveFeedback(TExtStringGrid& grid) : QObject(&grid), m_grid(grid) {
    m_scroller = new GridEdgeScroller(grid, this);
    m_scroller->OnScrolled = [this](const QPoint& pos) {
        if (OnScrolled)
            OnScrolled(pos);
    };
}

bool GridMoveFeedback::Scrolling() const {
    return m_scroller->Scrolling();
}

void GridMoveFeedback::Start(const QPoint& header, bool column, const QPoint& pressPos) {
    // A new drag first ends any earlier one.
    Stop();
    m_column = column;
    m_scroller->SetAxes(column, !column);
    const QRect cell = m_grid.CellRect(header.x(), header.y());
    if (cell.isEmpty())
        return;
    // The strip runs across the part of the grid that holds cells.
    const QWidget* vp = m_grid.viewport();
    int usedWidth = 0;
    if (const auto cols = m_grid.visibleColumns(); !cols.empty())
        usedWidth = cols.back().start + cols.back().size + m_grid.lineWidth();
    int usedHeight = 0;
    if (const auto rows = m_grid.visibleRows(); !rows.empty())
        usedHeight = rows.back().start + rows.back().size + m_grid.lineWidth();
    const QRect strip = column ? QRect(cell.left(), 0, cell.width() + m_grid.lineWidth(),
                                       std::min(usedHeight, vp->height()))
                               : QRect(0, cell.top(), std::min(usedWidth, vp->width()),
                                       cell.height() + m_grid.lineWidth());
    if (strip.isEmpty())
        return;
    // The window is made on the first drag and reused afterwards.
    if (!m_window)
        m_window = new MoveDragWindow(&m_grid);
    m_window->SetPicture(m_grid.viewport()->grab(strip));
    // The picture keeps the pointer where it grabbed the strip: press x 130 and strip left 100
    // give 30, so the pointer at 200 puts it at 170.
    m_grabOffset = column ? pressPos.x() - strip.left() : pressPos.y() - strip.top();
    m_active = true;
    place(pressPos);
    m_window->show();
}

void GridMoveFeedback::place(const QPoint& pos) {
    // Only the drag axis follows the pointer; the other axis stays at 0.
    const QPoint topLeft =
        m_column ? QPoint(pos.x() - m_grabOffset, 0) : QPoint(0, pos.y() - m_grabOffset);
    m_window->move(m_grid.viewport()->mapToGlobal(topLeft));
}

void GridMoveFeedback::Follow(const QPoint& pos) {
    // Start sets the flag only once a strip has been grabbed, so Follow does nothing before then
    // or after Stop.
    if (!m_active)
        return;
    place(pos);
    m_scroller->Follow(pos);
}

void GridMoveFeedback::Stop() {
    m_active = false;
    m_scroller->Stop();
    if (m_window)
        m_window->hide();
}

QPoint GridMoveFeedback::Target(const QPoint& pos) const {
    return m_grid.NearestScrolledCell(pos);
}
