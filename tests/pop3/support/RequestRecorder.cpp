/*
 * Connects to each Pop3Worker signal and stores its arguments in public fields, ignoring the
 * request id each one carries. The wait methods run the event loop through QorTest::WaitUntil
 * until those fields show the expected state.
 */
#include "RequestRecorder.h"

#include "Wait.h"

RequestRecorder::RequestRecorder(Pop3Worker* worker) {
    connect(worker, &Pop3Worker::connected, this, [this](quint64) { ++connectedCount; });
    connect(worker, &Pop3Worker::mailboxOpened, this,
            [this](quint64, int count) { mailboxCount = count; });
    connect(worker, &Pop3Worker::messageFetched, this,
            [this](quint64, const Pop3FetchedMessage& m) { fetched.append(m); });
    connect(worker, &Pop3Worker::messagesUnlisted, this,
            [this](quint64, const QList<int>& numbers) { unlisted = numbers; });
    connect(worker, &Pop3Worker::errorOccurred, this,
            [this](quint64, const Pop3Status& s) { errors.append(s); });
    connect(worker, &Pop3Worker::deletionReported, this,
            [this](quint64, const Pop3DeletionReport& r) { report = r; });
    connect(worker, &Pop3Worker::finished, this, [this](quint64, Pop3Outcome o) { outcome = o; });
}

// Restores the starting values so that one recorder can serve several requests in turn; -1 means
// no mailbox has opened.
void RequestRecorder::reset() {
    mailboxCount = -1;
    fetched.clear();
    unlisted.clear();
    errors.clear();
    report.reset();
    outcome.reset();
    connectedCount = 0;
}

bool RequestRecorder::waitFinished(int timeoutMs) {
    return QorTest::WaitUntil([this] { return outcome.has_value(); }, timeoutMs);
}

bool RequestRecorder::waitFetched(int count, int timeoutMs) {
    // This also stops when the request finishes, and the count is checked again, so a request that
    // ended with fewer messages returns false.
    return QorTest::WaitUntil([this, count] { return fetched.size() >= count || outcome; },
                              timeoutMs) &&
           fetched.size() >= count;
}
