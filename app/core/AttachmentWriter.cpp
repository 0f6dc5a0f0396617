#include "AttachmentWriter.h"

#include <algorithm>

namespace {

// Folders written side by side: most of a file's cost is the file system's own work (a new
// folder, a new file, its first block), which several threads overlap well.
constexpr size_t kWritingThreads = 3;

} // namespace

AttachmentWriter::AttachmentWriter(QString attachsDir, QObject* parent)
    : QObject(parent), m_attachsDir(std::move(attachsDir)) {
    for (size_t i = 0; i < kWritingThreads; ++i)
        m_stores.push_back(std::make_unique<AttachmentStore>(m_attachsDir));
    for (size_t i = 0; i < kWritingThreads; ++i)
        m_threads.emplace_back([this, i] { work(i); });
}

AttachmentWriter::~AttachmentWriter() {
    // What was handed over is still written (the inbox already names those files): the threads
    // end once the queue is empty.
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void AttachmentWriter::clearFolders() {
    {
        const std::lock_guard lock(m_mutex);
        Job job;
        job.clear = true;
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void AttachmentWriter::write(int index, std::vector<File> files, NotWritten notWritten) {
    {
        const std::lock_guard lock(m_mutex);
        Job job;
        job.ticket = m_nextTicket++;
        job.index = index;
        job.files = std::move(files);
        job.notWritten = std::move(notWritten);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_one();
}

void AttachmentWriter::after(std::function<void()> done) {
    quint64 ticket = 0;
    {
        const std::lock_guard lock(m_mutex);
        ticket = m_nextTicket++;
    }
    // Its turn comes after every report of the files handed over before.
    finish(ticket, std::move(done));
}

std::deque<AttachmentWriter::Job>::iterator AttachmentWriter::nextJob() {
    if (m_clearing)
        return m_jobs.end();
    // A clear waits for every job before it and holds back every job after it; a write waits
    // for the writes of its folder handed over before it.
    std::vector<int> passed;
    for (auto job = m_jobs.begin(); job != m_jobs.end(); ++job) {
        if (job->clear)
            return job == m_jobs.begin() && m_running == 0 ? job : m_jobs.end();
        const auto held = [&](const std::vector<int>& indexes) {
            return std::find(indexes.begin(), indexes.end(), job->index) != indexes.end();
        };
        if (!held(m_writing) && !held(passed))
            return job;
        passed.push_back(job->index);
    }
    return m_jobs.end();
}

void AttachmentWriter::work(size_t worker) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto next = nextJob();
        if (next == m_jobs.end()) {
            if (m_stopping && m_jobs.empty())
                return;
            m_changed.wait(lock);
            continue;
        }
        Job job = std::move(*next);
        m_jobs.erase(next);
        ++m_running;
        if (job.clear)
            m_clearing = true;
        else
            m_writing.push_back(job.index);
        lock.unlock();

        if (job.clear) {
            // No other job runs now: every thread's store opens Attachs afresh next time.
            m_stores[worker]->clearMessageFolders();
            for (auto& store : m_stores)
                if (store != m_stores[worker])
                    store = std::make_unique<AttachmentStore>(m_attachsDir);
        } else {
            AttachmentStore::MessageFolder folder(*m_stores[worker], job.index);
            QStringList failed;
            for (const File& file : job.files)
                if (!folder.write(file.name, file.text.isNull() ? file.bytes : file.text.toUtf8()))
                    failed.append(file.name);
            std::function<void()> report;
            if (!failed.isEmpty())
                report = [index = job.index, failed, notWritten = std::move(job.notWritten)] {
                    notWritten(index, failed);
                };
            finish(job.ticket, std::move(report));
        }

        lock.lock();
        --m_running;
        if (job.clear)
            m_clearing = false;
        else
            m_writing.erase(std::find(m_writing.begin(), m_writing.end(), job.index));
        m_changed.notify_all();
    }
}

void AttachmentWriter::finish(quint64 ticket, std::function<void()> report) {
    const std::lock_guard lock(m_mutex);
    // Posted under the lock, so that the reports reach this object's thread in ticket order.
    const auto post = [this](std::function<void()>&& ready) {
        if (ready)
            QMetaObject::invokeMethod(this, std::move(ready), Qt::QueuedConnection);
        ++m_dueTicket;
    };
    if (ticket != m_dueTicket) {
        m_early.emplace(ticket, std::move(report));
        return;
    }
    post(std::move(report));
    for (auto next = m_early.begin(); next != m_early.end() && next->first == m_dueTicket;
         next = m_early.erase(next))
        post(std::move(next->second));
}
