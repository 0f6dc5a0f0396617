// Writing a data file so that a failure never leaves it half written: the text goes to a
// temporary file beside it, which replaces the old file only when everything was written.
// A failure keeps the old file and is reported with the system's reason ("No space left on
// device"): every write goes straight to the system and is checked, and so is the final sync.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

class AtomicFileWriter {
public:
    // Private files (the data under Conf, which holds passwords) get mode 0600.
    enum class Access { Shared, Private };

    explicit AtomicFileWriter(const QString& path, Access access = Access::Private);
    ~AtomicFileWriter(); // discards the temporary file unless commit() succeeded

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // Makes the new file take the old one's place; false (and the old file kept) on failure.
    bool commit();
    QString errorString() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    // Records the system's reason for error number `error`; always false.
    bool fail(int error);

    QString m_path;
    Access m_access;
    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};

// Writes the whole of bytes to path atomically; on failure returns false and sets *error.
bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                         AtomicFileWriter::Access access = AtomicFileWriter::Access::Private);
