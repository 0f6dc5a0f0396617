// Writes the attachment files of a check's messages on a thread of its own: making a folder, its
// marker and a file per attachment costs system calls that the window's thread need not wait
// for. The files of each message are written in the order given, the messages in the order
// handed over, into the same folders AttachmentStore keeps.
#pragma once

#include "AttachmentStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

class AttachmentWriter : public QObject {
    Q_OBJECT
public:
    struct File {
        QString name; // as AttachmentStore::MessageFolder::takeName gave it
        QByteArray bytes;
        QString text; // written as UTF-8 instead of `bytes` when not null
    };
    // Called on this object's thread with the names of a message's files that could not be
    // written (never with an empty list).
    using NotWritten = std::function<void(int index, const QStringList& names)>;

    explicit AttachmentWriter(QString attachsDir, QObject* parent = nullptr);
    // Waits for the files being written; reports not yet delivered are dropped.
    ~AttachmentWriter() override;

    // Empties the message folders of the last check (AttachmentStore::clearMessageFolders)
    // before anything handed over after this call is written.
    void clearFolders();
    // Writes `files` into the folder of message `index`.
    void write(int index, std::vector<File> files, NotWritten notWritten);
    // Calls `done` on this object's thread once every file handed over before it was written
    // and its report delivered.
    void after(std::function<void()> done);

private:
    QThread m_thread;
    QObject* m_worker = nullptr;              // lives on m_thread
    std::unique_ptr<AttachmentStore> m_store; // used on m_thread only
};
