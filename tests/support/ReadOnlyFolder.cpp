/*
 * Makes a folder refuse new files. Without superuser rights the constructor drops the owner's
 * write bit; as superuser it binds the folder read-only onto itself inside a private mount
 * namespace. In either case it then tries to create a file, records any reason in m_error, and the
 * destructor undoes whichever change was made.
 */
#include "ReadOnlyFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace QorTest {

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
QString SystemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Whether a file can be made in the folder right now.
bool Writable(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.qor-write-probe"));
    // O_EXCL makes the probe fail rather than reuse an existing file of that name.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

const QFileDevice::Permissions kOwnerAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

QString EnterPrivateMounts() {
    // Kept per thread, since unshare moves only the calling thread into the new namespace.
    thread_local bool entered = false;
    if (entered)
        return {};
    if (::unshare(CLONE_NEWNS) != 0)
        return SystemError("this machine refuses a private mount namespace (unshare)");
    // Made recursively private, so bind mounts made later do not propagate to mounts outside the
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        if (errno == EINVAL)
            return SystemError("cannot make the mounts private: \"/\" is not a mount point here "
                               "(a chroot or container; a bind mount of the root onto itself "
                               "mends that)");
        return SystemError("cannot make the mounts private");
    }
    entered = true;
    return {};
}

ReadOnlyFolder::ReadOnlyFolder(QString path) : m_path(std::move(path)) {
    if (::geteuid() != 0) {
        m_permissionsChanged =
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!m_permissionsChanged)
            m_error = QStringLiteral("cannot change the permissions of ") + m_path;
    } else {
        m_error = EnterPrivateMounts();
        const QByteArray local = QFile::encodeName(m_path);
        if (m_error.isEmpty() &&
            ::mount(local.constData(), local.constData(), nullptr, MS_BIND, nullptr) != 0)
            m_error = SystemError("cannot bind the folder onto itself");
        if (m_error.isEmpty()) {
            // Set before the read-only remount so the destructor undoes the bind even if the
            // remount fails; the remount is a separate call because a first bind takes no
            // read-only flag.
            m_mounted = true;
            if (::mount(nullptr, local.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                        nullptr) != 0)
                m_error = SystemError("cannot make the bound folder read-only");
        }
    }
    // Both branches end in a real file creation, so error() reflects what the folder does, not
    // only what the calls returned.
    if (m_error.isEmpty() && Writable(m_path))
        m_error = QStringLiteral("the folder still takes new files");
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    if (m_permissionsChanged)
        QFile::setPermissions(m_path, kOwnerAll);
}

} // namespace QorTest
