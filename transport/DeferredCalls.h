// Calls that must come "later, from the event loop" (the end of a request, a data-sent event)
// without a posted event each: every posted event costs the event loop a wake-up. They run in
// the order posted, at the end of the socket event being handled or, when posted outside one,
// from a zero-interval timer, which the loop serves on its next pass without being woken.
#pragma once

#include <QObject>
#include <functional>

namespace DeferredCalls {

// Queues call; it is dropped if context is destroyed first.
void Post(QObject* context, std::function<void()> call);
// Runs what is queued, at most a bounded number of calls; the rest go on from the timer.
// Called by the socket dispatcher when a socket event has been handled.
void Drain();

} // namespace DeferredCalls
