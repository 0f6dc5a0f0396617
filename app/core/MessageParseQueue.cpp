#include "MessageParseQueue.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

namespace {

// The longest one delivery of waiting results keeps the event loop from other events.
constexpr qint64 kDeliverySliceNs = 8'000'000;

// The reader recurses once per nested container that the message keeps (at most a few
// hundred); the thread gets room for that whatever the process's default.
constexpr uint kStackBytes = 16u << 20;

// Messages read side by side. Reading and examining a message costs about as much as the
// window's classifying it, plus the POP3 thread's receiving it: three keep up with both.
constexpr int kReadingThreads = 3;

QObject* StartWorker(QThread& thread, const QString& name, uint stackBytes) {
    thread.setObjectName(name);
    if (stackBytes)
        thread.setStackSize(stackBytes);
    auto* worker = new QObject;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    return worker;
}

} // namespace

MessageParseQueue::MessageParseQueue(Reader reader, QObject* parent)
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(&MailMessage::parse)) {
    for (int i = 0; i < kReadingThreads; ++i) {
        m_threads.push_back(std::make_unique<QThread>());
        m_readers.push_back(StartWorker(
            *m_threads.back(), QStringLiteral("MessageReading%1").arg(i + 1), kStackBytes));
        m_idleReaders.push_back(size_t(i));
    }
}

MessageParseQueue::~MessageParseQueue() {
    discardPending();
    for (const auto& thread : m_threads)
        thread->quit();
    for (const auto& thread : m_threads)
        thread->wait();
}

void MessageParseQueue::parse(QByteArray raw, std::function<void(const MailMessage&)> done) {
    parse(std::move(raw), Examiner(),
          [done = std::move(done)](const MailMessage& message, const MessageReadAhead&) {
              done(message);
          });
}

quint64 MessageParseQueue::takeTicket() {
    const std::lock_guard lock(m_mutex);
    return m_nextTicket++;
}

void MessageParseQueue::parse(
    QByteArray raw, Examiner examine,
    std::function<void(const MailMessage&, const MessageReadAhead&)> done) {
    size_t woken = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back({m_nextTicket++, m_generation.load(), std::move(raw),
                              std::move(examine), std::move(done)});
        // An idle thread is woken for it; when none is idle, the first thread done with what
        // it reads takes it.
        if (m_idleReaders.empty())
            return;
        woken = m_idleReaders.back();
        m_idleReaders.pop_back();
    }
    QMetaObject::invokeMethod(
        m_readers[woken], [this, woken] { readRequests(woken); }, Qt::QueuedConnection);
}

void MessageParseQueue::readRequests(size_t reader) {
    for (;;) {
        Request request;
        {
            const std::lock_guard lock(m_mutex);
            if (m_requests.empty()) {
                m_idleReaders.push_back(reader);
                return;
            }
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        // Each request fills its place in the order, even when a discard made it stale.
        const quint64 generation = request.generation;
        if (generation != m_generation.load()) {
            finish(request.ticket, {});
            continue;
        }
        auto message = std::make_shared<const MailMessage>(m_reader(request.raw));
        request.raw = QByteArray();
        auto ahead = std::make_shared<const MessageReadAhead>(
            request.examine ? request.examine(*message) : MessageReadAhead());
        finish(request.ticket, [this, generation, message, ahead, done = std::move(request.done)] {
            if (generation == m_generation.load())
                done(*message, *ahead);
        });
    }
}

void MessageParseQueue::after(std::function<void()> done) {
    finish(takeTicket(), std::move(done));
}

void MessageParseQueue::finish(quint64 ticket, std::function<void()> result) {
    const std::lock_guard lock(m_mutex);
    if (ticket != m_dueTicket) {
        m_early.emplace(ticket, std::move(result));
        return;
    }
    const auto queue = [this](std::function<void()>&& ready) {
        if (ready)
            m_waiting.push_back(std::move(ready));
        ++m_dueTicket;
    };
    queue(std::move(result));
    for (auto next = m_early.begin(); next != m_early.end() && next->first == m_dueTicket;
         next = m_early.erase(next))
        queue(std::move(next->second));
    if (m_deliveryPosted || m_waiting.empty())
        return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, &MessageParseQueue::deliverWaiting, Qt::QueuedConnection);
}

void MessageParseQueue::deliverWaiting() {
    // One result at a time off the shared queue: a result that turns the event loop (a dialog)
    // or discards the rest sees the queue as it stands, and the order holds.
    QPointer<MessageParseQueue> alive(this);
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::function<void()> result;
        {
            const std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                m_deliveryPosted = false;
                return;
            }
            if (slice.nsecsElapsed() > kDeliverySliceNs)
                break; // the window paints and answers before the rest
            result = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        result();
        if (!alive)
            return;
    }
    QMetaObject::invokeMethod(this, &MessageParseQueue::deliverWaiting, Qt::QueuedConnection);
}

void MessageParseQueue::discardPending() {
    ++m_generation;
}
