// Small helpers shared by the grid file and CSV tests.
#pragma once

#include "ExtGridData.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace GridFilesTest {

inline QString GoldenPath(const char* name) {
    return QStringLiteral(QOR_GRID_FILES_GOLDEN "/") + QString::fromLatin1(name);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A grid with the given counts and fixed counts (the core starts at 5 by 5 with one fixed).
inline void Shape(ExtGridData& grid, int cols, int rows, int fixedCols, int fixedRows) {
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedCols(fixedCols);
    grid.SetFixedRows(fixedRows);
}

// Every cell text of the real columns and rows, for comparing whole grids.
inline std::vector<std::vector<QString>> AllCells(const ExtGridData& grid) {
    std::vector<std::vector<QString>> cells(size_t(grid.RowCount()));
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.RealColCount(); ++c)
            cells[size_t(r)].push_back(grid.Cells(c, r));
    return cells;
}

// A temporary folder per test.
class TempFolder {
public:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace GridFilesTest
