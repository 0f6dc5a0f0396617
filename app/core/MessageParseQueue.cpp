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

QObject* startWorker(QThread& thread, const QString& name, uint stackBytes) {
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
    m_reading = startWorker(m_readThread, QStringLiteral("MessageParseQueue"), kStackBytes);
    m_examining = startWorker(m_examineThread, QStringLiteral("MessageExamine"), 0);
}

MessageParseQueue::~MessageParseQueue() {
    discardPending();
    // The reading thread hands its work to the examining one: it stops first.
    m_readThread.quit();
    m_readThread.wait();
    m_examineThread.quit();
    m_examineThread.wait();
}

void MessageParseQueue::parse(QByteArray raw, std::function<void(const MailMessage&)> done) {
    parse(std::move(raw), Examiner(),
          [done = std::move(done)](const MailMessage& message, const MessageReadAhead&) {
              done(message);
          });
}

void MessageParseQueue::parse(
    QByteArray raw, Examiner examine,
    std::function<void(const MailMessage&, const MessageReadAhead&)> done) {
    const quint64 generation = m_generation.load();
    // Every result passes through both threads, so the order holds even for the messages
    // nothing examines; each thread drops what a discard made stale.
    QMetaObject::invokeMethod(
        m_reading,
        [this, generation, raw = std::move(raw), examine = std::move(examine),
         done = std::move(done)]() mutable {
            if (generation != m_generation.load())
                return;
            auto message = std::make_shared<const MailMessage>(m_reader(raw));
            raw = QByteArray();
            QMetaObject::invokeMethod(
                m_examining,
                [this, generation, message, examine = std::move(examine), done = std::move(done)] {
                    if (generation != m_generation.load())
                        return;
                    auto ahead = std::make_shared<const MessageReadAhead>(
                        examine ? examine(*message) : MessageReadAhead());
                    deliver([this, generation, message, ahead, done] {
                        if (generation == m_generation.load())
                            done(*message, *ahead);
                    });
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MessageParseQueue::after(std::function<void()> done) {
    // Through both threads, so that it comes after every result asked for before.
    QMetaObject::invokeMethod(
        m_reading,
        [this, done = std::move(done)]() mutable {
            QMetaObject::invokeMethod(
                m_examining, [this, done = std::move(done)] { deliver(done); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MessageParseQueue::deliver(std::function<void()> result) {
    {
        const std::lock_guard lock(m_waitingMutex);
        m_waiting.push_back(std::move(result));
        if (m_deliveryPosted)
            return;
        m_deliveryPosted = true;
    }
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
            const std::lock_guard lock(m_waitingMutex);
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
