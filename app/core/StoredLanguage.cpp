#include "StoredLanguage.h"

#include "AppPaths.h"

#include <QFile>

namespace {

// The file holds "0" or "1"; a longer first line is not read further.
constexpr qint64 kLanguageLineLimit = 64;

} // namespace

int ReadStoredLanguageFlag() {
    QFile file(AppPaths::dataPath(kStoredLanguageFile));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int value = QString::fromLatin1(file.readLine(kLanguageLineLimit)).trimmed().toInt(&ok);
    return ok && value == 1 ? 1 : 0;
}
