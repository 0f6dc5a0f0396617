#include "AtomicFile.h"

#include <QFileDevice>

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace {

// The system's own words for an error number ("No space left on device").
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path, Access access)
    : m_path(path), m_access(access), m_file(path) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool AtomicFileWriter::open() {
    // Unbuffered: a buffered save learns of a full disk only inside commit(), which then
    // replaces the old file with a short one and still reports success.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    if (m_access == Access::Private)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool AtomicFileWriter::fail(int error) {
    m_error = SystemReason(error);
    m_failed = true;
    return false;
}

bool AtomicFileWriter::write(QByteArrayView bytes) {
    if (m_failed || !m_file.isOpen())
        return false;
    // Straight to the descriptor, so that the reason of a refusal is the system's.
    const int fd = m_file.handle();
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (written == 0)
            return fail(EIO);
        data += written;
        left -= written;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (!m_failed && m_file.isOpen()) {
        // Some file systems report a full disk only when the data reach it, and commit() does
        // not look at that answer. A file that cannot be synced (EINVAL) has nothing to report.
        if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
            fail(errno);
    }
    if (m_failed || !m_file.isOpen()) {
        if (m_file.isOpen()) {
            // Closes and removes the temporary file now rather than when the writer dies.
            m_file.cancelWriting();
            m_file.commit();
        }
        if (m_error.isEmpty())
            m_error = QStringLiteral("file not open");
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error,
                         AtomicFileWriter::Access access) {
    AtomicFileWriter writer(path, access);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
