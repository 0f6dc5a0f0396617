// Small helpers shared by the grid core tests.
#pragma once

#include "ExtGridData.h"

#include <QString>
#include <string>
#include <vector>

// Fills a grid from rows of texts (row 0 first), sizing it to fit.
inline void FillGrid(ExtGridData& g, const std::vector<std::vector<QString>>& rows) {
    size_t cols = 1;
    for (const auto& r : rows)
        cols = std::max(cols, r.size());
    g.SetColCount(int(cols));
    g.SetRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            g.SetCells(int(c), int(r), rows[r][c]);
}

// The texts of one real column from a row on, joined with "|".
inline std::string Column(const ExtGridData& g, int col, int fromRow = 0) {
    QStringList out;
    for (int r = fromRow; r < g.RowCount(); ++r)
        out << g.Cells(col, r);
    return out.join(u'|').toStdString();
}
