// What the user sees while a column or row is moved by its header: a picture of the moved
// strip that follows the mouse along the move, and the grid scrolling one column (row) at a
// time while the mouse stays beyond its scrolled part, so that a column can be carried past
// the ones in sight. GridEditing starts it at the first move of a header drag and stops it
// at the release.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class TExtStringGrid;
class GridEdgeScroller;
class MoveDragWindow;

class GridMoveFeedback : public QObject {
    Q_OBJECT
public:
    explicit GridMoveFeedback(TExtStringGrid& grid);

    // A move of the column (column true) or row of `header` begins; pressPos is where the
    // header was pressed (viewport coordinates).
    void Start(const QPoint& header, bool column, const QPoint& pressPos);
    // The mouse is at pos: the picture follows, scrolling starts or stops.
    void Follow(const QPoint& pos);
    void Stop();
    bool Active() const { return m_active; }
    // The cell whose column (row) a move would land on with the mouse at pos, (-1, -1) for
    // none: beyond the scrolled part, the outermost column (row) in sight there.
    QPoint Target(const QPoint& pos) const;
    MoveDragWindow* Window() const { return m_window; }
    bool Scrolling() const;
    // After each scroll step, with the mouse position, so that marks can follow the grid.
    std::function<void(const QPoint&)> OnScrolled;

private:
    void place(const QPoint& pos);

    TExtStringGrid& m_grid;
    MoveDragWindow* m_window = nullptr;
    GridEdgeScroller* m_scroller = nullptr;
    bool m_active = false;
    bool m_column = true;
    int m_grabOffset = 0; // the press's distance from the strip's leading edge
};
