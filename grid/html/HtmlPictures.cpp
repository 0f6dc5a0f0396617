/*
 * Loads the pictures that markup may name. A local file must exist, be a regular file and weigh
 * from 1 byte to MaxFileBytes, and it is decoded only if its header gives both sides at most
 * MaxSide. The result, null or not, is cached under the absolute path together with the file's
 * size and modification time, and it is reused while both still match. One mutex guards the cache,
 * which is emptied whole once it holds 64 entries. Resource pictures and desktop icons are not
 * cached.
 */
#include "HtmlPictures.h"

#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

namespace HtmlPictures {
namespace {

struct CachedPicture {
    qint64 size = -1;
    QDateTime modified;
    QImage image;
};

constexpr int kMaxCacheEntries = 64;

QMutex& CacheMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, CachedPicture>& Cache() {
    static QHash<QString, CachedPicture> pictures;
    return pictures;
}

// The size is read from the image header, so an oversized picture is refused before it is decoded;
// a format that cannot tell its size is refused as well.
QImage ReadBounded(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide)
        return QImage();
    QImage image;
    if (!reader.read(&image) || image.width() <= 0 || image.height() <= 0)
        return QImage();
    return image;
}

} // namespace

QImage LoadLocalPicture(const QString& path) {
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    // isFile() is false for devices, pipes and sockets, which must never be opened here.
    if (!info.exists() || !info.isFile() || info.size() <= 0 || info.size() > MaxFileBytes)
        return QImage();
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    {
        QMutexLocker lock(&CacheMutex());
        auto it = Cache().constFind(key);
        if (it != Cache().constEnd() && it->size == info.size() && it->modified == modified)
            return it->image;
    }
    // Decoding runs outside the lock, so two threads may read one file and the later insert wins.
    // A failed read is cached as a null image, so the disk is not read again until the file
    // changes.
    CachedPicture entry{info.size(), modified, ReadBounded(key)};
    QMutexLocker lock(&CacheMutex());
    if (Cache().size() >= kMaxCacheEntries)
        Cache().clear();
    Cache().insert(key, entry);
    return entry.image;
}

QImage LoadResourcePicture(const QString& name) {
    if (name.isEmpty() || name.size() > 256)
        return QImage();
    return ReadBounded(QStringLiteral(":/grid/") + name);
}

QImage SystemIcon(const QString& name, bool large) {
    if (name.isEmpty() || name.size() > 1024)
        return QImage();
    // A name from markup may hold NUL and other control characters, which no file name shown to a
    // user holds and on which the file-type database has been seen to crash.
    if (std::any_of(name.cbegin(), name.cend(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return QImage();
    const int side = large ? 32 : 16;
    static const QMimeDatabase mimeDatabase;
    const QMimeType type = mimeDatabase.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return QImage();
    // The specific icon name is tried first and the generic one as a fallback.
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        return QImage();
    return icon.pixmap(side, side).toImage();
}

void ClearCache() {
    QMutexLocker lock(&CacheMutex());
    Cache().clear();
}

} // namespace HtmlPictures
