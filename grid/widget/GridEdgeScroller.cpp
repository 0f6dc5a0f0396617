#include "GridEdgeScroller.h"

#include "ExtStringGrid.h"

#include <QTimer>

namespace {
// Fast enough to cross a wide grid, slow enough to stop on the wanted column or row.
constexpr int kScrollIntervalMs = 60;
} // namespace

GridEdgeScroller::GridEdgeScroller(TExtStringGrid& grid, QObject* parent)
    : QObject(parent), m_grid(grid) {
    m_timer = new QTimer(this);
    m_timer->setInterval(kScrollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &GridEdgeScroller::step);
}

void GridEdgeScroller::SetAxes(bool columns, bool rows) {
    m_columns = columns;
    m_rows = rows;
}

bool GridEdgeScroller::Scrolling() const {
    return m_timer->isActive();
}

void GridEdgeScroller::Follow(const QPoint& pos) {
    m_pos = pos;
    if (directions(pos).isNull())
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
}

void GridEdgeScroller::Stop() {
    m_timer->stop();
}

QPoint GridEdgeScroller::directions(const QPoint& pos) const {
    const QRect area = m_grid.ScrollingArea();
    if (area.isEmpty())
        return {};
    auto along = [](int at, int low, int high) { return at < low ? -1 : (at > high ? 1 : 0); };
    return QPoint(m_columns ? along(pos.x(), area.left(), area.right()) : 0,
                  m_rows ? along(pos.y(), area.top(), area.bottom()) : 0);
}

void GridEdgeScroller::step() {
    const QPoint d = directions(m_pos);
    if (d.isNull()) {
        m_timer->stop();
        return;
    }
    const QPoint before(m_grid.LeftCol(), m_grid.TopRow());
    if (d.x() != 0)
        m_grid.SetLeftCol(before.x() + d.x());
    if (d.y() != 0)
        m_grid.SetTopRow(before.y() + d.y());
    // At either end the grid stays put; the timer keeps watching until the mouse comes back.
    if (QPoint(m_grid.LeftCol(), m_grid.TopRow()) != before && OnScrolled)
        OnScrolled(m_pos);
}
