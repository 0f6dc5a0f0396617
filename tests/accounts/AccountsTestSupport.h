// Shared pieces of the account tests: a temporary AppDir with its Conf folder, and rows of the
// account grid written and read as lists of cells.
#pragma once

#include "AppPaths.h"
#include "ExtGridData.h"
#include "MainState.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TemporaryAppDir {
public:
    TemporaryAppDir() : m_scope(m_dir.path()) { EXPECT_TRUE(AppPaths::MakeConfDir()); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    AppPaths::ScopedAppDir m_scope;
};

// Cells 0 .. 11 of an account row (missing cells empty).
inline void SetAccountRow(ExtGridData& grid, int row, const QStringList& cells) {
    if (grid.RowCount() <= row)
        grid.SetRowCount(row + 1);
    for (int c = 0; c < AccountRow::Count; ++c)
        grid.SetCells(c, row, cells.value(c));
}

inline QStringList AccountRowTexts(const ExtGridData& grid, int row) {
    QStringList cells;
    for (int c = 0; c < AccountRow::Count; ++c)
        cells.append(grid.Cells(c, row));
    return cells;
}

// The account names of the data rows, in order.
inline QStringList AccountNames(const ExtGridData& grid) {
    QStringList names;
    for (int r = 1; r < grid.RowCount(); ++r)
        names.append(grid.Cells(AccountRow::Name, r));
    return names;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
