/*
 * Builds the move-marker arrows: each is an 11-by-11 frameless tool-tip window masked to its
 * direction's seven-point polygon and filled lime green, so only the arrow shape shows. It appears
 * without taking focus and starts hidden until shown.
 */
#include "ArrowWindow.h"

#include <QPainter>
#include <QRegion>

// Direction 1 points down, 2 right, 3 left; any other value gives the up arrow.
QPolygon TArrowWindow::ArrowPolygon(int direction) {
    switch (direction) {
    case 1:
        return QPolygon({{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}});
    case 2:
        return QPolygon({{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}});
    case 3:
        return QPolygon({{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}});
    default:
        return QPolygon({{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}});
    }
}

TArrowWindow::TArrowWindow(QWidget* owner, int direction)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint),
      m_direction(direction >= 0 && direction <= 3 ? direction : 0) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(11, 11);
    setMask(QRegion(ArrowPolygon(m_direction), Qt::WindingFill));
    hide();
}

void TArrowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 255, 0));
}
