/*
 * Saves and restores a grid's column widths through QSettings INI files, one integer per real
 * column. FilePath and SectionName decide where the values go, and Save and Load both return early
 * when FilePath is empty, which happens whenever Enabled fails. Save walks every real column,
 * taking the displayed width of a visible column and the width remembered at hiding time for a
 * hidden one. Load writes each accepted value back the same way, inside BeginUpdate/EndUpdate so
 * listeners hear one batched notification.
 */
#include "ColumnWidthStore.h"

#include "ExtGridData.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ColumnWidthStore {

namespace {

// Upper bound Load accepts; larger stored values are skipped and the column keeps its current
// width.
constexpr int kMaxWidth = 65535;

bool Enabled(const TExtGridData& grid) {
    const TColumnSize& cs = grid.ColumnSize;
    return cs.Save && !cs.Key.isEmpty() && !cs.Section.isEmpty();
}

QString ConfigFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Qor"));
}

QString ValueName(int realCol) {
    return QStringLiteral("col") + QString::number(realCol);
}

} // namespace

QString FilePath(const TExtGridData& grid) {
    if (!Enabled(grid))
        return {};
    const QString& key = grid.ColumnSize.Key;
    // An absolute Key with clInifile is used as it stands; any other Key is resolved inside
    // ConfigFolder, and only the non-clInifile case appends ".ini" (Key "grid" gives
    // "<config>/Qor/grid.ini").
    if (grid.ColumnSize.Location == clInifile && QFileInfo(key).isAbsolute())
        return key;
    const QString name = grid.ColumnSize.Location == clInifile ? key : key + QStringLiteral(".ini");
    return QDir(ConfigFolder()).filePath(name);
}

QString SectionName(const TExtGridData& grid, const QString& gridName) {
    const QString& section = grid.ColumnSize.Section;
    return gridName.isEmpty() ? section : section + u'.' + gridName;
}

void Save(const TExtGridData& grid, const QString& gridName) {
    const QString path = FilePath(grid);
    if (path.isEmpty())
        return;
    // Creates the folder that holds the file before QSettings writes to it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(SectionName(grid, gridName));
    for (int c = 0; c < grid.RealColCount(); ++c) {
        const int width = grid.IsColumnVisible(c) ? grid.ColWidths(grid.DisplayColumnIndex(c))
                                                  : grid.SavedColWidth(c);
        settings.setValue(ValueName(c), width);
    }
    settings.endGroup();
    settings.sync();
}

void Load(TExtGridData& grid, const QString& gridName) {
    const QString path = FilePath(grid);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(SectionName(grid, gridName));
    grid.BeginUpdate();
    for (int c = 0; c < grid.RealColCount(); ++c) {
        bool ok = false;
        // The -1 default marks a missing key and falls in the rejected range below, as does text
        // that does not convert to int.
        const int width = settings.value(ValueName(c), -1).toInt(&ok);
        if (!ok || width < 0 || width > kMaxWidth)
            continue;
        if (grid.IsColumnVisible(c))
            grid.SetColWidths(grid.DisplayColumnIndex(c), width);
        else
            grid.SetSavedColWidth(c, width);
    }
    grid.EndUpdate();
    settings.endGroup();
}

} // namespace ColumnWidthStore
