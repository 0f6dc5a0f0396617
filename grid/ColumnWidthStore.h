// Keeps a grid's column widths between runs: values "col0", "col1", ... by real column in an
// INI section. ColumnSize.Location clRegistry uses the file named by ColumnSize.Key in the
// user's configuration folder, clInifile the INI file named by ColumnSize.Key (a relative name
// is taken in that same folder). Each grid gets a section of its own: ColumnSize.Section, and
// when a grid name is given, "." and that name after it.
#pragma once

#include <QString>

class TExtGridData;

namespace ColumnWidthStore {

// The INI file the widths go to; empty when Save is off or Key or Section is empty.
QString FilePath(const TExtGridData& grid);
QString SectionName(const TExtGridData& grid, const QString& gridName);

// Both do nothing unless ColumnSize.Save is set and Key and Section are not empty. Hidden
// columns store the width they had when hidden. Write errors are ignored.
void Save(const TExtGridData& grid, const QString& gridName = {});
// Missing values, -1 and values outside 0 .. 65535 keep the current width.
void Load(TExtGridData& grid, const QString& gridName = {});

} // namespace ColumnWidthStore
