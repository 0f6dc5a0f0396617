// The user's settings store (what the program kept under its registry keys): one INI file per
// key in the user's config folder, $XDG_CONFIG_HOME/qor/<key>.ini. A registry section becomes
// a group of that file ("Contas" with section "ColContas" -> Contas.ini, [ColContas]).
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace Settings {

// The folder the INI files live in, without a trailing "/".
QString Folder();
// The file that keeps a key: Folder() + "/" + key + ".ini"; characters that cannot be part of
// a file name ("/", "\", control characters) become "_".
QString FileFor(const QString& key);
// The store of a registry key, e.g. SettingsFor("Contas"), SettingsFor("QorFiltro").
std::unique_ptr<QSettings> SettingsFor(const QString& key);

// Tests point the store at their own folder (empty restores the user's config folder).
void SetFolderOverride(const QString& dir);

class ScopedFolder {
public:
    explicit ScopedFolder(const QString& dir);
    ~ScopedFolder();
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

private:
    QString m_previous;
};

} // namespace Settings
