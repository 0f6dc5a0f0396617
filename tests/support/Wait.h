// Tests wait for an event or a state, never for a fixed time: a time-out only bounds a test
// that fails, and a passing test never reaches it.
#pragma once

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
// state of another process (a port that answers, a child that ended).
bool PollUntil(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace QorTest
