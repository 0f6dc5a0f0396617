// Writes the attachment files of a check's messages on threads of its own: making a folder, its
// marker and a file per attachment costs system calls that the window's thread need not wait
// for, and a few threads write the folders of different messages side by side, since each file
// costs the file system more time than it costs a processor. The files of each message are
// written in the order given, by one thread; the writes for one message folder come one after
// the other in the order handed over, and the reports come back in that order too, into the
// same folders AttachmentStore keeps.
#pragma once

#include "AttachmentStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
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
    // Waits for the files handed over to be written; reports not yet delivered are dropped.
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
    struct Job {
        bool clear = false; // a clearFolders() call; the writes below are for the others
        quint64 ticket = 0;
        int index = 0;
        std::vector<File> files;
        NotWritten notWritten;
    };

    void work(size_t worker);
    // The first queued job that may start now (m_jobs.end() when none); m_mutex held.
    std::deque<Job>::iterator nextJob();
    // Hands over the report of `ticket` (empty when there is none), called on any thread:
    // reports are posted to this object's thread in the order of their tickets.
    void finish(quint64 ticket, std::function<void()> report);

    std::vector<std::thread> m_threads;
    // One per thread, used by that thread alone (or by a clear, while no other job runs).
    std::vector<std::unique_ptr<AttachmentStore>> m_stores;
    QString m_attachsDir;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;                           // in the order handed over
    std::vector<int> m_writing;                       // the folders being written now
    int m_running = 0;                                // jobs being done now
    bool m_clearing = false;                          // a clear runs: nothing else starts
    bool m_stopping = false;                          // the threads end once m_jobs is empty
    quint64 m_nextTicket = 0;                         // given to the next write or after()
    quint64 m_dueTicket = 0;                          // the one whose report is posted next
    std::map<quint64, std::function<void()>> m_early; // reports ready before their turn
};
