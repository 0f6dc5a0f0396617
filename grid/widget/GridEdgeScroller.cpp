#include "GridEdgeScroller.h"

#include "ExtStringGrid.h"

#include <QTimer>

namespace {
// Fast enough to cross a wide grid, slow enough to stop on the wanted column or row.
constexpr int kScrollIntervalMs = 60;
} // namespace

TGridEdgeScroller::TGridEdgeScroller(TExtStringGrid& grid, QObject* parent)
    : QObject(parent), grid_(grid) {
    timer_ = new QTimer(this);
    timer_->setInterval(kScrollIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TGridEdgeScroller::step);
}

void TGridEdgeScroller::SetAxes(bool columns, bool rows) {
    columns_ = columns;
    rows_ = rows;
}

bool TGridEdgeScroller::Scrolling() const {
    return timer_->isActive();
}

void TGridEdgeScroller::Follow(const QPoint& pos) {
    pos_ = pos;
    if (directions(pos).isNull())
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

void TGridEdgeScroller::Stop() {
    timer_->stop();
}

QPoint TGridEdgeScroller::directions(const QPoint& pos) const {
    const QRect area = grid_.ScrollingArea();
    if (area.isEmpty())
        return {};
    auto along = [](int at, int low, int high) { return at < low ? -1 : (at > high ? 1 : 0); };
    return QPoint(columns_ ? along(pos.x(), area.left(), area.right()) : 0,
                  rows_ ? along(pos.y(), area.top(), area.bottom()) : 0);
}

void TGridEdgeScroller::step() {
    const QPoint d = directions(pos_);
    if (d.isNull()) {
        timer_->stop();
        return;
    }
    const QPoint before(grid_.LeftCol(), grid_.TopRow());
    if (d.x() != 0)
        grid_.SetLeftCol(before.x() + d.x());
    if (d.y() != 0)
        grid_.SetTopRow(before.y() + d.y());
    // At either end the grid stays put; the timer keeps watching until the mouse comes back.
    if (QPoint(grid_.LeftCol(), grid_.TopRow()) != before && OnScrolled)
        OnScrolled(pos_);
}
