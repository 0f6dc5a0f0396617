// Holds the notifications of some grids back while a long run changes them row after row, and
// lets them through at a steady pace: the views then repaint a few times a second instead of
// once per cell, however fast the rows come.
#pragma once

#include <QTimer>

#include <vector>

class ExtGridData;

class PacedGridUpdates {
public:
    PacedGridUpdates(std::vector<ExtGridData*> grids, int intervalMs);
    ~PacedGridUpdates();
    PacedGridUpdates(const PacedGridUpdates&) = delete;
    PacedGridUpdates& operator=(const PacedGridUpdates&) = delete;

    // Opens an update on each grid (once; a second start() does nothing).
    void start();
    // Sends what was held back and closes the updates.
    void stop();
    bool isActive() const { return m_active; }

private:
    void flush();

    std::vector<ExtGridData*> m_grids;
    QTimer m_timer;
    bool m_active = false;
};
