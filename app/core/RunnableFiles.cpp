#include "RunnableFiles.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>

namespace {

// The MIME types that run, install or launch something when the desktop opens them. Types
// derived from one of them (a C shell script from a shell script, a source package from a
// package) are found through their ancestry.
const QSet<QString>& RunnableTypes() {
    static const QSet<QString> kTypes = {
        // Programs.
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-pef-executable"),
        QStringLiteral("application/x-mach-binary"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-java"),
        // Scripts that derive from no program type.
        QStringLiteral("application/x-php"),
        QStringLiteral("text/tcl"),
        QStringLiteral("application/x-shar"),
        QStringLiteral("application/x-bat"),
        // Installer packages and bundles.
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
        QStringLiteral("application/vnd.snap"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-xpinstall"),
        QStringLiteral("application/vnd.openofficeorg.extension"),
        QStringLiteral("application/x-xar"),
        QStringLiteral("application/x-apple-diskimage"),
        QStringLiteral("application/vnd.symbian.install"),
        QStringLiteral("x-epoc/x-sisx-app"),
        // Desktop entries and shortcuts.
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-mswinurl"),
        QStringLiteral("application/x-nautilus-link"),
        QStringLiteral("application/x-ms-shortcut"),
    };
    return kTypes;
}

// Whether the database calls the type, or one it derives from, a program, a script, an
// installer package or a desktop entry. JSON is data, although the database derives it from
// JavaScript; no desktop runs it.
bool IsRunnableType(const QMimeDatabase& db, const QMimeType& type, int depth = 0) {
    if (!type.isValid() || depth > 16)
        return false;
    const QString name = type.name();
    if (name == u"application/json")
        return false;
    if (RunnableTypes().contains(name) || name.endsWith(u"script"))
        return true;
    for (const QString& parent : type.parentMimeTypes()) {
        if (IsRunnableType(db, db.mimeTypeForName(parent), depth + 1))
            return true;
    }
    return false;
}

bool IsInvisibleEnd(QChar c) {
    return c == u'.' || c.isSpace() || c.category() == QChar::Other_Format ||
           c.category() == QChar::Other_Control;
}

} // namespace

QString NameAsOpened(const QString& name) {
    qsizetype end = name.size();
    while (end > 0 && IsInvisibleEnd(name[end - 1]))
        --end;
    return name.first(end);
}

bool IsRunnableExtension(const QString& e) {
    static const QSet<QString> kList = {
        // The classic ones, what the other desktop runs, and what a Linux desktop runs or
        // installs at a double click.
        QStringLiteral(".EXE"),      QStringLiteral(".COM"),     QStringLiteral(".BAT"),
        QStringLiteral(".CMD"),      QStringLiteral(".VBS"),     QStringLiteral(".PIF"),
        QStringLiteral(".SCR"),      QStringLiteral(".CPL"),     QStringLiteral(".MSI"),
        QStringLiteral(".MSP"),      QStringLiteral(".LNK"),     QStringLiteral(".HTA"),
        QStringLiteral(".WSF"),      QStringLiteral(".PS1"),     QStringLiteral(".REG"),
        QStringLiteral(".DESKTOP"),  QStringLiteral(".SH"),      QStringLiteral(".RUN"),
        QStringLiteral(".APPIMAGE"), QStringLiteral(".JAR"),     QStringLiteral(".PY"),
        QStringLiteral(".PL"),       QStringLiteral(".DEB"),     QStringLiteral(".RPM"),
        QStringLiteral(".SNAP"),     QStringLiteral(".FLATPAK"), QStringLiteral(".FLATPAKREF")};
    return kList.contains(e);
}

bool RunsAsProgram(const QString& name, const QString& path) {
    const QString opened = NameAsOpened(name);
    const qsizetype dot = opened.lastIndexOf(u'.');
    if (dot >= 0 && IsRunnableExtension(opened.mid(dot).toUpper()))
        return true;
    const QMimeDatabase db;
    for (const QMimeType& type : db.mimeTypesForFileName(opened)) {
        if (IsRunnableType(db, type))
            return true;
    }
    return !path.isEmpty() &&
           IsRunnableType(db, db.mimeTypeForFile(path, QMimeDatabase::MatchContent));
}
