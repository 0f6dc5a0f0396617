// Tests wait for an event or a state, never for a fixed time: a time-out only bounds a test
// that fails, and a passing test never reaches it.
#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace QorTest {

// Runs the event loop until done() holds or timeoutMs pass; returns done()'s last value.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the event loop until a pass finds nothing to do: no posted event, no due timer, no
// socket with news. Whatever must not follow an end (a second report, an event of a closed
// connection) would have come by then. False when the loop is still busy after timeoutMs,
// which is itself a fault (a notifier that fires for ever).
bool RunUntilIdle(int timeoutMs = 5000);

// Checks done() until it holds or timeoutMs pass, without running the event loop: for the
// state of another process (a port that answers, a child that ended). Inline, so that the
// peer launchers that the benchmarks compile need no test library.
inline bool PollUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QThread::msleep(10); // the other process's pace, not a guess at how long it takes
    }
    return true;
}

} // namespace QorTest
