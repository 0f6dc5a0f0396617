#include "AttachmentStore.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const AttachmentStore::kMarkerName = ".qor-message";

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool IsMessageFolderName(const char* name) {
    if (!*name || *name == '0' || std::strlen(name) > 9)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// A real folder of this user; `mode` gets its permission bits.
bool IsUsersFolder(int fd, mode_t* mode = nullptr) {
    static const uid_t user = ::geteuid();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
        return false;
    if (mode)
        *mode = st.st_mode & 07777;
    return true;
}

// A folder that Qor made: a real folder of this user holding the marker file.
bool IsOwnMessageFolder(int fd) {
    struct stat st {};
    return IsUsersFolder(fd) &&
           ::fstatat(fd, AttachmentStore::kMarkerName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

// Removes every file of a message folder but its marker; folders inside (which Qor never makes)
// are left alone. True when nothing but the marker is left.
bool EmptyFolder(int fd) {
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            std::strcmp(name, AttachmentStore::kMarkerName) == 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode) ||
            ::unlinkat(fd, name, 0) != 0)
            empty = false;
    }
    ::closedir(dir);
    ::fchmod(fd, 0700);
    return empty;
}

// The marker, an empty file, new (never through a link, never an existing file), mode 0600 at
// most: made in one call where the file system lets mknodat make plain files.
bool MakeMarker(int folderFd) {
    const char* const name = AttachmentStore::kMarkerName;
    if (::mknodat(folderFd, name, S_IFREG | 0600, 0) == 0)
        return true;
    if (errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    const Fd marker(
        ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return marker.fd >= 0;
}

int OpenAttachs(const QString& attachsDir, bool create) {
    const QByteArray path = QFile::encodeName(attachsDir);
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create && QDir().mkpath(attachsDir))
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

bool WriteAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

AttachmentStore::AttachmentStore(QString attachsDir) : m_attachsDir(std::move(attachsDir)) {}

AttachmentStore::~AttachmentStore() {
    closeAttachs();
}

void AttachmentStore::closeAttachs() const {
    if (m_attachsFd >= 0)
        ::close(m_attachsFd);
    m_attachsFd = -1;
}

int AttachmentStore::attachsFd(bool reopen) const {
    if (reopen)
        closeAttachs();
    if (m_attachsFd < 0)
        m_attachsFd = OpenAttachs(m_attachsDir, true);
    return m_attachsFd;
}

void AttachmentStore::clearMessageFolders() const {
    closeAttachs();
    const Fd attachs(OpenAttachs(m_attachsDir, false));
    if (attachs.fd < 0)
        return;
    const int listFd = ::dup(attachs.fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsMessageFolderName(entry->d_name))
            continue;
        const Fd folder(::openat(attachs.fd, entry->d_name, kFolderFlags));
        if (folder.fd < 0 || !IsOwnMessageFolder(folder.fd) || !EmptyFolder(folder.fd))
            continue;
        // Nothing of the message is left: the folder goes too, so that the folders of earlier
        // checks do not pile up (the next message of this number makes it afresh).
        if (::unlinkat(folder.fd, kMarkerName, 0) == 0)
            ::unlinkat(attachs.fd, entry->d_name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

AttachmentStore::MessageFolder::MessageFolder(const AttachmentStore& store, int index)
    : m_store(store), m_index(index) {}

AttachmentStore::MessageFolder::~MessageFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AttachmentStore::MessageFolder::open() {
    if (m_fd >= 0 || m_failed)
        return m_fd >= 0;
    m_failed = true;
    if (m_index < 0)
        return false;
    const QByteArray name = QByteArray::number(m_index);
    int attachs = m_store.attachsFd(false);
    bool made = attachs >= 0 && ::mkdirat(attachs, name.constData(), 0700) == 0;
    if (attachs >= 0 && !made && errno == ENOENT) {
        // Attachs was removed since it was opened: open (and make) it again.
        attachs = m_store.attachsFd(true);
        made = attachs >= 0 && ::mkdirat(attachs, name.constData(), 0700) == 0;
    }
    if (attachs < 0 || (!made && errno != EEXIST))
        return false;
    Fd folder(::openat(attachs, name.constData(), kFolderFlags));
    if (folder.fd < 0)
        return false; // a link or a file planted under the folder's name
    if (made) {
        // The folder opened may be another one put in place of the one made just now: it is
        // checked before anything is written into it. Its mode is set back to 0700 where the
        // umask cut the owner's bits (before the marker, which needs them).
        mode_t mode = 0;
        if (!IsUsersFolder(folder.fd, &mode))
            return false; // someone else's folder: not written into
        if (mode != 0700 && ::fchmod(folder.fd, 0700) != 0)
            return false;
        if (!MakeMarker(folder.fd))
            return false;
    } else {
        if (!IsOwnMessageFolder(folder.fd))
            return false; // someone else's folder: not written into
        // What an earlier reading of this message left is replaced as a whole.
        EmptyFolder(folder.fd);
    }
    m_fd = folder.release();
    m_failed = false;
    return true;
}

QString AttachmentStore::MessageFolder::takeName(const QString& wanted) {
    QString name = wanted;
    const qsizetype dot = wanted.lastIndexOf(u'.');
    const bool hasExtension = dot > 0;
    // Each candidate is upper-cased once.
    QString upper = name.toUpper();
    for (int n = 2; m_taken.contains(upper) ||
                    name.compare(QLatin1String(kMarkerName), Qt::CaseInsensitive) == 0;
         ++n) {
        name = hasExtension
                   ? wanted.first(dot) + QStringLiteral(" (%1)").arg(n) + wanted.sliced(dot)
                   : wanted + QStringLiteral(" (%1)").arg(n);
        upper = name.toUpper();
    }
    m_taken.insert(std::move(upper));
    return name;
}

bool AttachmentStore::MessageFolder::write(const QString& name, QByteArrayView bytes) {
    if (!open())
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    Fd file(::openat(m_fd, encoded.constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd < 0)
        return false;
    const bool written = WriteAll(file.fd, bytes);
    return ::close(file.release()) == 0 && written;
}
