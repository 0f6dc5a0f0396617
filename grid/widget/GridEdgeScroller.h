// Scrolls a grid one column and/or row at a time on a timer while the mouse, held down for a
// move or a selection, stays beyond the grid's scrolled part; it stops when the mouse comes
// back or the owner stops it at the release. Which axes scroll is the owner's choice.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class TExtStringGrid;
class QTimer;

class GridEdgeScroller : public QObject {
    Q_OBJECT
public:
    GridEdgeScroller(TExtStringGrid& grid, QObject* parent);
    void SetAxes(bool columns, bool rows);
    // The mouse is at pos (viewport coordinates): scrolling starts or stops.
    void Follow(const QPoint& pos);
    void Stop();
    bool Scrolling() const;
    // After each step that moved the grid, with the mouse position.
    std::function<void(const QPoint&)> OnScrolled;

private:
    // Per axis -1 before the scrolled part, +1 past it, 0 inside (or for an axis left out).
    QPoint directions(const QPoint& pos) const;
    void step();

    TExtStringGrid& m_grid;
    QTimer* m_timer = nullptr;
    bool m_columns = true;
    bool m_rows = true;
    QPoint m_pos;
};
