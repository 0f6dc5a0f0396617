// The hourglass of a long grid operation (a workbook written or read, a print job). The guard
// restores the cursor however the operation ends, an exception included, and does nothing in
// a program without a GUI.
#pragma once

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};
