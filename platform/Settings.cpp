#include "Settings.h"

#include <QStandardPaths>

namespace Settings {
namespace {

QString& folderOverride() {
    static QString dir;
    return dir;
}

} // namespace

QString folder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qor");
}

QString fileFor(const QString& key) {
    QString name = key;
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name.prepend(u'_');
    return folder() + u'/' + name + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> settingsFor(const QString& key) {
    return std::make_unique<QSettings>(fileFor(key), QSettings::IniFormat);
}

void setFolderOverride(const QString& dir) {
    QString clean = dir;
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    folderOverride() = clean;
}

ScopedFolder::ScopedFolder(const QString& dir) : m_previous(folderOverride()) {
    setFolderOverride(dir);
}

ScopedFolder::~ScopedFolder() {
    folderOverride() = m_previous;
}

} // namespace Settings
