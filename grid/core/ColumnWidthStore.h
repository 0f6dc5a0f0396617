// Keeps a grid's column widths between runs: values "col0", "col1", ... by real column in an
// INI section. ColumnSize.Location clRegistry keeps them in the registry file when one is set
// (one file for every key, each key's sections named "<Key>.<Section>"), else in the file named
// by ColumnSize.Key in the user's configuration folder; clInifile uses the INI file named by
// ColumnSize.Key (a relative name is taken in the registry file's folder, else the configuration
// folder). Each grid gets a section of its own: ColumnSize.Section, and when a grid name is given,
// "." and that name after it.
#pragma once

#include <QString>
#include <QStringList>

class ExtGridData;

namespace ColumnWidthStore {

// The application keeps the widths with its data rather than with the user: one INI file (in
// the data folder) for every clRegistry key. Empty goes back to the configuration folder.
void SetRegistryFile(const QString& path);
QString RegistryFile();

// Moves the widths that earlier runs kept in the configuration folder (one file per key) into
// the registry file, once: only when that file holds none yet, and the old files are removed
// afterwards, so no other data folder takes them over. Returns how many sections moved.
int AdoptConfigFolderWidths(const QStringList& keys);

// The INI file the widths go to; empty when Save is off or Key or Section is empty.
QString FilePath(const ExtGridData& grid);
QString SectionName(const ExtGridData& grid, const QString& gridName);

// Both do nothing unless ColumnSize.Save is set and Key and Section are not empty. Hidden
// columns store the width they had when hidden. Write errors are ignored.
void Save(const ExtGridData& grid, const QString& gridName = {});
// Missing values and values outside 1 .. widest keep the current width: a column of no width
// could not be found again, nor one wider than the screen be seen whole.
void Load(ExtGridData& grid, const QString& gridName = {}, int widest = 65535);

} // namespace ColumnWidthStore
