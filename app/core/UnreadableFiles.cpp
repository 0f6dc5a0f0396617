/*
 * Sorts out data files that cannot be trusted: an empty file counts as unreadable, SetAside
 * renames such a file to the first free dated backup name beside it, and SetAsideUnreadableFile
 * turns the outcome into a message in the user's language. RemoveEmptiedDataFile deletes a file
 * instead of writing one with nothing in it.
 */
#include "UnreadableFiles.h"

#include "Language.h"

#include "Clock.h"

#include <QFile>
#include <QFileInfo>

namespace {

// More damaged copies of one file in one day than this are not kept apart.
constexpr int kMaxCopiesPerDay = 99;

} // namespace

bool IsEmptyDataFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() == 0;
}

QString EmptyDataFileReason(Language language) {
    return Pick(language, "o arquivo está vazio", "the file is empty");
}

QString SetAside(const QString& path, QDate day, QString* error) {
    const QString stem = path + u'.' + day.toString(Qt::ISODate);
    // Copy 1 has no number and later copies add "-n" before ".bak", so the third copy of one day
    // is the path, the ISO day, "-3.bak".
    for (int n = 1; n <= kMaxCopiesPerDay; ++n) {
        const QString target =
            stem + (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".bak");
        // A dangling link does not count as existing, so it is also checked: no name that is in
        // use is ever renamed over.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        QFile file(path);
        if (file.rename(target))
            return target;
        if (error)
            *error = file.errorString();
        // A failed rename ends the search at the first free name, without trying the next one.
        return QString();
    }
    if (error)
        *error = QStringLiteral("too many copies of %1 today").arg(QFileInfo(path).fileName());
    return QString();
}

QString SetAsideUnreadableFile(const QString& path, const QString& reason, Language language) {
    const QString name = QFileInfo(path).fileName();
    QString moveError;
    const QString keptAs = SetAside(path, Clock::Today(), &moveError);
    if (keptAs.isEmpty())
        return Pick(language, "O arquivo %1 não pôde ser lido (%2) nem guardado à parte (%3).",
                    "The file %1 could not be read (%2) nor set aside (%3).")
            .arg(name, reason, moveError);
    return Pick(language,
                "O arquivo %1 não pôde ser lido (%2). Ele foi guardado como %3 e não será "
                "sobrescrito.",
                "The file %1 could not be read (%2). It was kept as %3 and will not be "
                "overwritten.")
        .arg(name, reason, QFileInfo(keptAs).fileName());
}

bool RemoveEmptiedDataFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
