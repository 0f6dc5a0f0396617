/*
 * Reads and writes INI text for QSettings with every value kept as a plain string. Read turns
 * "[section]" and "key=value" lines into "section/key" entries, and Write turns the entries back
 * into headers and lines. Format registers this pair once. Keys outside any section and keys in a
 * "[General]" section both become the bare key.
 */
#include "PlainIniFormat.h"

#include <QIODevice>

namespace PlainIniFormat {
namespace {

// Qt's INI format files keys that belong to no section under this name.
const QString kGeneral = QStringLiteral("General");

// The size is checked twice, once as reported and once by reading one byte past the limit, so a
// device that gives a wrong size still cannot pass MaxFileBytes. Lines are trimmed, so CR LF
// endings work. A line without "=", or with nothing before it, is skipped. Example: "[a]" followed
// by "x = 1" gives key "a/x" with value "1".
bool Read(QIODevice& device, QSettings::SettingsMap& map) {
    if (device.size() > MaxFileBytes)
        return false;
    const QByteArray bytes = device.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        return false;
    QString section;
    for (const QString& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == kGeneral)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        map.insert(section.isEmpty() ? key : section + u'/' + key, value);
    }
    return true;
}

// A section is the key up to its last slash, so "a/b/c" is written as "c=" under "[a/b]". A key
// without a slash goes under "[General]". Each later header gets a blank line before it.
bool Write(QIODevice& device, const QSettings::SettingsMap& map) {
    QByteArray out;
    QString current;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        const QString section = slash < 0 ? kGeneral : it.key().left(slash);
        if (first || section != current) {
            if (!first)
                out += '\n';
            out += '[' + section.toUtf8() + "]\n";
            current = section;
            first = false;
        }
        out += it.key().mid(slash + 1).toUtf8() + '=' + it.value().toString().toUtf8() + '\n';
    }
    return device.write(out) == out.size();
}

} // namespace

QSettings::Format Format() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), Read, Write);
    return format;
}

} // namespace PlainIniFormat
