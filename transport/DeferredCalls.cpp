#include "DeferredCalls.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QTimer>
#include <deque>

namespace {

// A chain of calls that keep posting more gives the event loop a turn after this many.
constexpr int CallsPerDrain = 256;

struct Entry {
    QPointer<QObject> context;
    std::function<void()> call;
};

struct Queue {
    std::deque<Entry> entries;
    QPointer<QTimer> timer;
};

Queue& ThreadQueue() {
    thread_local Queue queue;
    return queue;
}

void StartTimer(Queue& q) {
    if (!q.timer) {
        // Owned by this thread's event dispatcher, so it ends with the thread's event loop.
        q.timer = new QTimer(QAbstractEventDispatcher::instance());
        q.timer->setSingleShot(true);
        q.timer->setInterval(0);
        QObject::connect(q.timer, &QTimer::timeout, [] { DeferredCalls::Drain(); });
    }
    if (!q.timer->isActive())
        q.timer->start();
}

} // namespace

void DeferredCalls::Post(QObject* context, std::function<void()> call) {
    Queue& q = ThreadQueue();
    q.entries.push_back({QPointer<QObject>(context), std::move(call)});
    StartTimer(q);
}

void DeferredCalls::Drain() {
    Queue& q = ThreadQueue();
    // Each call is taken off the queue before it runs, so a call that runs a nested event
    // loop (and with it a nested drain) sees a consistent queue.
    for (int n = 0; n < CallsPerDrain && !q.entries.empty(); ++n) {
        Entry entry = std::move(q.entries.front());
        q.entries.pop_front();
        if (!entry.context)
            continue;
        try {
            entry.call();
        } catch (...) {
            // Callers catch what their handlers throw; nothing may leave the event loop.
        }
    }
    if (q.entries.empty()) {
        if (q.timer && q.timer->isActive())
            q.timer->stop();
    } else {
        StartTimer(q);
    }
}
