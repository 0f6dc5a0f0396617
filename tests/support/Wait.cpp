#include "Wait.h"

#include <QCoreApplication>
#include <QTimer>

namespace QorTest {

namespace {

// Counts the events delivered to objects of the main thread while it is installed.
class EventCounter : public QObject {
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++events;
        return false;
    }
};

void RunOnePass(QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication::processEvents(flags);
    // Objects deleted "later" go now, as they would in a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The loop sleeps until an event comes; this tick also wakes it for states that change
    // without an event of this thread (another thread's plain write, a file on disk).
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        RunOnePass(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool RunUntilIdle(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    EventCounter counter;
    for (;;) {
        counter.events = 0;
        RunOnePass(QEventLoop::AllEvents);
        if (counter.events == 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace QorTest
