/*
 * Maps a settings key to an INI file; Folder() prefers a non-empty override, which ScopedFolder
 * saves and restores, over the user's config location plus "/qor".
 */
#include "Settings.h"

#include <QStandardPaths>

namespace Settings {
namespace {

QString& FolderOverride() {
    static QString dir;
    return dir;
}

} // namespace

QString Folder() {
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qor");
}

QString FileFor(const QString& key) {
    QString name = key;
    // Example: "a/b\tc" gives "a_b_c.ini"; an empty key gives "_.ini" and ".." gives "_...ini", so
    // no key names the folder or its parent.
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name.prepend(u'_');
    return Folder() + u'/' + name + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> SettingsFor(const QString& key) {
    return std::make_unique<QSettings>(FileFor(key), QSettings::IniFormat);
}

void SetFolderOverride(const QString& dir) {
    QString clean = dir;
    // Trailing slashes are dropped, "/tmp/x//" becoming "/tmp/x", but a lone "/" is kept.
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    FolderOverride() = clean;
}

ScopedFolder::ScopedFolder(const QString& dir) : m_previous(FolderOverride()) {
    SetFolderOverride(dir);
}

ScopedFolder::~ScopedFolder() {
    FolderOverride() = m_previous;
}

} // namespace Settings
