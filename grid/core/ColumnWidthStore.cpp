/*
 * Keeps column widths in INI files through QSettings with the PlainIniFormat format. FilePath and
 * SectionName decide where a grid's values go, Save writes one value per real column, Load reads
 * them back, and AdoptConfigFolderWidths moves older per-key files into the registry file. All of
 * them share one process-wide registry file path, set with SetRegistryFile, which changes both the
 * file chosen and the section name, so it must be set before widths are loaded or saved.
 */
#include "ColumnWidthStore.h"

#include "ExtGridData.h"

#include "PlainIniFormat.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace ColumnWidthStore {

namespace {

// All three must hold; an empty Key or Section turns off saving, loading and FilePath alike.
bool Enabled(const ExtGridData& grid) {
    const TColumnSize& cs = grid.ColumnSize;
    return cs.Save && !cs.Key.isEmpty() && !cs.Section.isEmpty();
}

QString ConfigFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Qor"));
}

// A function-local static, so one path serves every grid; empty means no registry file is set.
QString& RegistryFileSetting() {
    static QString path;
    return path;
}

// clRegistry goes to the shared file only when one is set; otherwise it falls through to a per-key
// file in FilePath.
bool InRegistryFile(const ExtGridData& grid) {
    return grid.ColumnSize.Location == clRegistry && !RegistryFileSetting().isEmpty();
}

QString ValueName(int realCol) {
    return QStringLiteral("col") + QString::number(realCol);
}

// A widths file lies among the data files, which are their owner's alone. A new one is made
// 0600 before the first write (the settings' atomic rewrite keeps the mode of the file it
// replaces, where a file of its own would take the umask's 0644), and one that an earlier run
// left readable to others is restricted.
void KeepToOwner(const QString& path) {
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.exists())
        file.setPermissions(owner);
    else
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner);
}

} // namespace

void SetRegistryFile(const QString& path) {
    RegistryFileSetting() = path;
}

QString RegistryFile() {
    return RegistryFileSetting();
}

// With no registry file, clRegistry and Key "Main" give "<config>/Qor/Main.ini"; with registry
// file "/data/app.ini", clRegistry gives "/data/app.ini" and clInifile with Key "w.ini" gives
// "/data/w.ini".
QString FilePath(const ExtGridData& grid) {
    if (!Enabled(grid))
        return {};
    if (InRegistryFile(grid))
        return RegistryFileSetting();
    const QString& key = grid.ColumnSize.Key;
    if (grid.ColumnSize.Location == clInifile && QFileInfo(key).isAbsolute())
        return key;
    const QString name = grid.ColumnSize.Location == clInifile ? key : key + QStringLiteral(".ini");
    const QString folder = RegistryFileSetting().isEmpty()
                               ? ConfigFolder()
                               : QFileInfo(RegistryFileSetting()).absolutePath();
    return QDir(folder).filePath(name);
}

// Section "Cols" and grid name "left" give "Cols.left", or "Main.Cols.left" for Key "Main" when it
// goes to the shared registry file, so keys there do not collide.
QString SectionName(const ExtGridData& grid, const QString& gridName) {
    QString section = grid.ColumnSize.Section;
    if (!gridName.isEmpty())
        section += u'.' + gridName;
    return InRegistryFile(grid) ? grid.ColumnSize.Key + u'.' + section : section;
}

int AdoptConfigFolderWidths(const QStringList& keys) {
    const QString target = RegistryFileSetting();
    const auto oldFile = [](const QString& key) {
        return QDir(ConfigFolder()).filePath(key + QStringLiteral(".ini"));
    };
    // Nothing is touched when no registry file is set, when it already exists, or when no old file
    // exists; an existing target thus makes the move happen at most once.
    if (target.isEmpty() || QFileInfo::exists(target) ||
        std::none_of(keys.begin(), keys.end(),
                     [&](const QString& key) { return QFileInfo::exists(oldFile(key)); }))
        return 0;
    int moved = 0;
    QStringList adopted;
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The private mode must be set before QSettings writes, since its rewrite keeps the mode
        // of the file it replaces.
        KeepToOwner(target);
        QSettings into(target, PlainIniFormat::Format());
        for (const QString& key : keys) {
            const QString old = oldFile(key);
            if (!QFileInfo::exists(old))
                continue;
            QSettings from(old, PlainIniFormat::Format());
            for (const QString& group : from.childGroups()) {
                from.beginGroup(group);
                // The "<key>.<group>" name matches SectionName's prefix for the registry file;
                // moved counts sections, not values.
                into.beginGroup(key + u'.' + group);
                for (const QString& value : from.childKeys())
                    into.setValue(value, from.value(value));
                into.endGroup();
                from.endGroup();
                ++moved;
            }
            adopted << old;
        }
        // Errors are only known after sync; on failure the partial target is deleted so the move
        // is retried.
        into.sync();
        if (into.status() != QSettings::NoError) {
            // The old files stay for the next run, which finds no file here to stop it.
            QFile::remove(target);
            return 0;
        }
    }
    // Runs after the block closes, so the QSettings objects are gone, and only after a successful
    // sync; on failure the old files are kept.
    for (const QString& old : adopted)
        QFile::remove(old);
    return moved;
}

void Save(const ExtGridData& grid, const QString& gridName) {
    const QString path = FilePath(grid);
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    KeepToOwner(path);
    QSettings settings(path, PlainIniFormat::Format());
    settings.beginGroup(SectionName(grid, gridName));
    for (int c = 0; c < grid.RealColCount(); ++c) {
        // A visible column is read through its display index; a hidden one stores the width it had
        // when it was hidden.
        const int width = grid.IsColumnVisible(c) ? grid.ColWidths(grid.DisplayColumnIndex(c))
                                                  : grid.SavedColWidth(c);
        settings.setValue(ValueName(c), width);
    }
    settings.endGroup();
    settings.sync();
}

void Load(ExtGridData& grid, const QString& gridName, int widest) {
    const QString path = FilePath(grid);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QSettings settings(path, PlainIniFormat::Format());
    settings.beginGroup(SectionName(grid, gridName));
    grid.BeginUpdate();
    for (int c = 0; c < grid.RealColCount(); ++c) {
        bool ok = false;
        // The default -1 fails the range check below, so a missing value leaves the width
        // unchanged.
        const int width = settings.value(ValueName(c), -1).toInt(&ok);
        if (!ok || width < 1 || width > widest)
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
