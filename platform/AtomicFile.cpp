#include "AtomicFile.h"

#include <QFileDevice>

AtomicFileWriter::AtomicFileWriter(const QString& path, Access access)
    : m_path(path), m_access(access), m_file(path) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool AtomicFileWriter::open() {
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    if (m_access == Access::Private)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool AtomicFileWriter::write(QByteArrayView bytes) {
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit() {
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

bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error,
                         AtomicFileWriter::Access access) {
    AtomicFileWriter writer(path, access);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
