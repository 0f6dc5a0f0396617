#include "GridMoveFeedback.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "MoveDragWindow.h"

#include <QTimer>
#include <algorithm>

namespace {
// Fast enough to carry a column across a wide grid, slow enough to stop on the wanted one.
constexpr int kScrollIntervalMs = 60;
} // namespace

TGridMoveFeedback::TGridMoveFeedback(TExtStringGrid& grid) : QObject(&grid), grid_(grid) {
    timer_ = new QTimer(this);
    timer_->setInterval(kScrollIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TGridMoveFeedback::step);
}

bool TGridMoveFeedback::Scrolling() const {
    return timer_->isActive();
}

void TGridMoveFeedback::Start(const QPoint& header, bool column, const QPoint& pressPos) {
    Stop();
    column_ = column;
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
    pos_ = pos;
    place(pos);
    if (scrollDirection(pos) == 0)
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

void TGridMoveFeedback::Stop() {
    active_ = false;
    timer_->stop();
    if (window_)
        window_->hide();
}

int TGridMoveFeedback::scrollDirection(const QPoint& pos) const {
    const QRect area = grid_.ScrollingArea();
    if (area.isEmpty())
        return 0;
    const int at = column_ ? pos.x() : pos.y();
    if (at < (column_ ? area.left() : area.top()))
        return -1;
    if (at > (column_ ? area.right() : area.bottom()))
        return 1;
    return 0;
}

void TGridMoveFeedback::step() {
    const int direction = active_ ? scrollDirection(pos_) : 0;
    if (direction == 0) {
        timer_->stop();
        return;
    }
    const int before = column_ ? grid_.LeftCol() : grid_.TopRow();
    if (column_)
        grid_.SetLeftCol(before + direction);
    else
        grid_.SetTopRow(before + direction);
    // At either end the grid stays put; the timer keeps watching until the mouse comes back.
    if ((column_ ? grid_.LeftCol() : grid_.TopRow()) != before && OnScrolled)
        OnScrolled(pos_);
}

QPoint TGridMoveFeedback::Target(const QPoint& pos, bool column) const {
    // Along the move the point is kept on the scrolled columns (rows) in sight; across it,
    // it is put on the first row (column) so that a mouse below the last row still names a
    // column.
    const TExtGridData& d = grid_.Data();
    const int lead = column ? d.FixedCols() : d.FixedRows();
    const int trail = column ? d.ColCount() - d.FixedRightCols() : d.RowCount() - d.FixedFooters();
    int low = -1;
    int high = -1;
    for (const auto& s : column ? grid_.visibleColumns() : grid_.visibleRows()) {
        if (s.index < lead || s.index >= trail)
            continue;
        if (low < 0)
            low = s.start;
        high = s.start + s.size + grid_.lineWidth() - 1;
    }
    if (low < 0)
        return grid_.CellFromPoint(pos);
    const int at = std::clamp(column ? pos.x() : pos.y(), low, high);
    return grid_.CellFromPoint(column ? QPoint(at, 0) : QPoint(0, at));
}
