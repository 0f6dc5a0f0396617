// The grid and the window around it: following the window's size (SizeWithForm), the scroll
// bars' style, the tick timer and a few drawing switches.
#include "ExtStringGrid.h"

#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

// --- the window's size --------------------------------------------------------------------

// Each grid watches its window through an event filter of its own: grids come and go in any
// order without handing a resize handler from one to the next, and Qt drops the filter when
// the grid is destroyed.
void TExtStringGrid::watchWindow() {
    // A top-level grid has nothing to watch. Moving to another window swaps the filter from the
    // old window to the new one.
    QWidget* top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top == this ? nullptr : top;
    if (m_watchedWindow) {
        // The size at install time is the base from which the first resize change is measured.
        m_watchedWindowSize = m_watchedWindow->size();
        m_watchedWindow->installEventFilter(this);
    }
}

bool TExtStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        windowResized(static_cast<QResizeEvent*>(event)->size());
    // The resize is only observed; the base filter's answer is returned, so the window still gets
    // its event.
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TExtStringGrid::windowResized(const QSize& size) {
    // The change is taken from the last size seen. If a window goes from 800x600 to 900x650, a
    // grid of 400x300 becomes 500x350.
    const QSize change = size - m_watchedWindowSize;
    m_watchedWindowSize = size;
    // A grid that a layout places follows the window already.
    QWidget* parent = parentWidget();
    const bool laidOut = parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
    if (m_data->SizeWithForm && !laidOut && !change.isNull()) {
        const QSize next = this->size() + change;
        // A change that would leave the grid with no width or height is skipped.
        if (next.width() > 0 && next.height() > 0)
            resize(next);
    }
    // The last column is stretched again after every window resize, whether or not the grid itself
    // moved.
    StretchRightColumn();
}

// --- scroll bars ----------------------------------------------------------------------------

void TExtStringGrid::ApplyScrollStyle() {
    // With the normal type and no colour, the style sheets are cleared and the native bars come
    // back.
    if (m_data->ScrollType == ssNormal && m_data->ScrollColor == clNone) {
        verticalScrollBar()->setStyleSheet(QString());
        horizontalScrollBar()->setStyleSheet(QString());
        return;
    }
    // ScrollWidth is clamped to between 4 and 64, so 100 gives 64 px.
    const int width = std::clamp(m_data->ScrollWidth, 4, 64);
    QString bar;
    if (m_data->ScrollColor != clNone)
        bar += QStringLiteral("background: %1;").arg(ColorToQColor(m_data->ScrollColor).name());
    QString parts;
    if (m_data->ScrollType == ssFlat) {
        bar += QStringLiteral(" border: none;");
        parts = QStringLiteral("QScrollBar::handle { background: #a0a0a0; border: none; }");
    } else if (m_data->ScrollType == ssEncarta) {
        bar += QStringLiteral(" border: 1px solid #808080;");
        parts = QStringLiteral(
            "QScrollBar::handle { background: #c8c8c8; border: 1px solid #606060; }");
    }
    // The handles keep at least 12 px of length whatever the type.
    const QString minimum = QStringLiteral(" QScrollBar::handle:vertical { min-height: 12px; }"
                                           " QScrollBar::handle:horizontal { min-width: 12px; }");
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: %1px; %2 } %3%4")
            .arg(width)
            .arg(bar, parts, minimum));
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: %1px; %2 } %3%4")
            .arg(width)
            .arg(bar, parts, minimum));
}

void TExtStringGrid::SetScrollType(TScrollType type) {
    m_data->ScrollType = type;
    ApplyScrollStyle();
}

void TExtStringGrid::SetScrollColor(TColor color) {
    m_data->ScrollColor = color;
    ApplyScrollStyle();
}

void TExtStringGrid::SetScrollWidth(int width) {
    m_data->ScrollWidth = width;
    ApplyScrollStyle();
}

void TExtStringGrid::SetScrollProportional(bool on) {
    m_data->ScrollProportional = on;
    // Switching on reapplies the current type, colour and width; switching off clears both style
    // sheets, whatever they hold.
    if (on) {
        ApplyScrollStyle();
        return;
    }
    verticalScrollBar()->setStyleSheet(QString());
    horizontalScrollBar()->setStyleSheet(QString());
}

// --- drawing switches -----------------------------------------------------------------------

void TExtStringGrid::SetCtl3D(bool on) {
    m_ctl3D = on;
    viewport()->update();
}

void TExtStringGrid::SetDefaultDrawing(bool on) {
    m_defaultDrawing = on;
    viewport()->update();
}

void TExtStringGrid::RepaintRect(const QRect& cells) {
    // Only the two corner cells are looked up; their union covers the whole block, and one extra
    // pixel on each side takes in the borders.
    const QRect first = CellRect(cells.left(), cells.top());
    const QRect last = CellRect(cells.right(), cells.bottom());
    // When either corner's rect is empty, the whole viewport is repainted.
    if (first.isEmpty() || last.isEmpty()) {
        viewport()->update();
        return;
    }
    viewport()->update(first.united(last).adjusted(-1, -1, 1, 1));
}

// --- the tick -------------------------------------------------------------------------------

void TExtStringGrid::updateTickTimer() {
    // Hovering counts only while the mouse is over the viewport.
    const bool hovering = m_data->Hovering && viewport()->underMouse();
    const bool needed = m_blinkSeen || m_panning || hovering;
    // The timer is started or stopped only when its state has to change, so a running timer is not
    // restarted.
    if (needed && !m_tickTimer->isActive())
        m_tickTimer->start();
    else if (!needed && m_tickTimer->isActive())
        m_tickTimer->stop();
}
