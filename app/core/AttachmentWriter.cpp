#include "AttachmentWriter.h"

AttachmentWriter::AttachmentWriter(QString attachsDir, QObject* parent)
    : QObject(parent), m_store(std::make_unique<AttachmentStore>(std::move(attachsDir))) {
    m_thread.setObjectName(QStringLiteral("AttachmentWriter"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AttachmentWriter::~AttachmentWriter() {
    // What was handed over is still written (the inbox already names those files): the thread
    // ends after the writes queued before.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}

void AttachmentWriter::clearFolders() {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_store->clearMessageFolders(); }, Qt::QueuedConnection);
}

void AttachmentWriter::write(int index, std::vector<File> files, NotWritten notWritten) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, index, files = std::move(files), notWritten = std::move(notWritten)] {
            AttachmentStore::MessageFolder folder(*m_store, index);
            QStringList failed;
            for (const File& file : files)
                if (!folder.write(file.name, file.text.isNull() ? file.bytes : file.text.toUtf8()))
                    failed.append(file.name);
            if (failed.isEmpty())
                return;
            QMetaObject::invokeMethod(
                this, [index, failed, notWritten] { notWritten(index, failed); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void AttachmentWriter::after(std::function<void()> done) {
    // Through the writing thread, so that it comes after every report of the files before.
    QMetaObject::invokeMethod(
        m_worker,
        [this, done = std::move(done)] {
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
