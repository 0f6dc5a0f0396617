/*
 * Keeps one BeginUpdate open on each grid from start() to stop(), and closes and reopens it on
 * each timer tick, so held changes go out once per interval. m_active makes each of start() and
 * stop() act only once, and the destructor calls stop().
 */
#include "PacedGridUpdates.h"

#include "ExtGridData.h"

PacedGridUpdates::PacedGridUpdates(std::vector<ExtGridData*> grids, int intervalMs)
    : m_grids(std::move(grids)) {
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { flush(); });
}

PacedGridUpdates::~PacedGridUpdates() {
    stop();
}

void PacedGridUpdates::start() {
    if (m_active)
        return;
    m_active = true;
    for (ExtGridData* grid : m_grids)
        grid->BeginUpdate();
    m_timer.start();
}

void PacedGridUpdates::stop() {
    if (!m_active)
        return;
    m_active = false;
    m_timer.stop();
    for (ExtGridData* grid : m_grids)
        grid->EndUpdate();
}

void PacedGridUpdates::flush() {
    // Each grid's own nesting stays as it was: only this object's level closes and reopens.
    for (ExtGridData* grid : m_grids) {
        grid->EndUpdate();
        grid->BeginUpdate();
    }
}
