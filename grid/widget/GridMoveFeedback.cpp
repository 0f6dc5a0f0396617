#include "GridMoveFeedback.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEdgeScroller.h"
#include "MoveDragWindow.h"

#include <algorithm>

TGridMoveFeedback::TGridMoveFeedback(TExtStringGrid& grid) : QObject(&grid), grid_(grid) {
    scroller_ = new TGridEdgeScroller(grid, this);
    scroller_->OnScrolled = [this](const QPoint& pos) {
        if (OnScrolled)
            OnScrolled(pos);
    };
}

bool TGridMoveFeedback::Scrolling() const {
    return scroller_->Scrolling();
}

void TGridMoveFeedback::Start(const QPoint& header, bool column, const QPoint& pressPos) {
    Stop();
    column_ = column;
    scroller_->SetAxes(column, !column);
    const QRect cell = grid_.CellRect(header.x(), header.y());
    if (cell.isEmpty())
        return;
    // The strip runs across the part of the grid that holds cells.
    const QWidget* vp = grid_.viewport();
    int usedWidth = 0;
    if (const auto cols = grid_.visibleColumns(); !cols.empty())
        usedWidth = cols.back().start + cols.back().size + grid_.lineWidth();
    int usedHeight = 0;
    if (const auto rows = grid_.visibleRows(); !rows.empty())
        usedHeight = rows.back().start + rows.back().size + grid_.lineWidth();
    const QRect strip = column ? QRect(cell.left(), 0, cell.width() + grid_.lineWidth(),
                                       std::min(usedHeight, vp->height()))
                               : QRect(0, cell.top(), std::min(usedWidth, vp->width()),
                                       cell.height() + grid_.lineWidth());
    if (strip.isEmpty())
        return;
    if (!window_)
        window_ = new TMoveDragWindow(&grid_);
    window_->SetPicture(grid_.viewport()->grab(strip));
    grabOffset_ = column ? pressPos.x() - strip.left() : pressPos.y() - strip.top();
    active_ = true;
    place(pressPos);
    window_->show();
}

void TGridMoveFeedback::place(const QPoint& pos) {
    const QPoint topLeft =
        column_ ? QPoint(pos.x() - grabOffset_, 0) : QPoint(0, pos.y() - grabOffset_);
    window_->move(grid_.viewport()->mapToGlobal(topLeft));
}

void TGridMoveFeedback::Follow(const QPoint& pos) {
    if (!active_)
        return;
    place(pos);
    scroller_->Follow(pos);
}

void TGridMoveFeedback::Stop() {
    active_ = false;
    scroller_->Stop();
    if (window_)
        window_->hide();
}

QPoint TGridMoveFeedback::Target(const QPoint& pos) const {
    return grid_.NearestScrolledCell(pos);
}
