#include "MessageParseQueue.h"

#include <memory>

namespace {

// The reader recurses once per nested container that the message keeps (at most a few
// hundred); the thread gets room for that whatever the process's default.
constexpr uint kStackBytes = 16u << 20;

} // namespace

MessageParseQueue::MessageParseQueue(Reader reader, QObject* parent)
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(&MailMessage::parse)) {
    m_thread.setObjectName(QStringLiteral("MessageParseQueue"));
    m_thread.setStackSize(kStackBytes);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

MessageParseQueue::~MessageParseQueue() {
    discardPending();
    m_thread.quit();
    m_thread.wait();
}

void MessageParseQueue::parse(QByteArray raw, std::function<void(const MailMessage&)> done) {
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(
        m_worker,
        [this, generation, raw = std::move(raw), done = std::move(done)] {
            if (generation != m_generation.load())
                return;
            auto message = std::make_shared<const MailMessage>(m_reader(raw));
            QMetaObject::invokeMethod(
                this,
                [this, generation, message, done] {
                    if (generation == m_generation.load())
                        done(*message);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MessageParseQueue::after(std::function<void()> done) {
    // Through the reading thread, so that it comes after every result asked for before.
    QMetaObject::invokeMethod(
        m_worker,
        [this, done = std::move(done)] {
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MessageParseQueue::discardPending() {
    ++m_generation;
}
