/*
 * Runs POP3 jobs on the thread the worker belongs to. checkAccount, deleteMessages and
 * fetchMessage may be called from another thread: each takes the next request number and queues
 * its job, so jobs run one at a time in the order they were asked for. Each job opens and logs in,
 * does its work, and then either sends QUIT and emits finished, or goes through endWith, which
 * closes the session and reports the failure or the cancellation. cancel() stores the last issued
 * number and aborts the session. During a check, after each message the worker waits until the
 * receiver's messageTaken calls bring the bytes held ahead back under the read-ahead limit.
 */
#include "Pop3Worker.h"

#include "Pop3MessageFinder.h"
#include "Pop3Replies.h"

namespace {

// Transfer progress is reported at most once per this many bytes.
constexpr qint64 kProgressStep = 32 * 1024;

// The check runs on the UTF-8 bytes, the form in which the credentials would go to the server.
bool CredentialsSafe(const Pop3Account& account) {
    return Pop3Replies::IsSafeArgument(account.user.toUtf8()) &&
           Pop3Replies::IsSafeArgument(account.password.toUtf8());
}

} // namespace

Pop3Worker::Pop3Worker(Pop3SessionOptions options, QObject* parent)
    : QObject(parent), m_session(options) {
    // Registration lets these types travel as arguments of queued signals across threads.
    qRegisterMetaType<Pop3Status>();
    qRegisterMetaType<Pop3FetchedMessage>();
    qRegisterMetaType<Pop3DeletionReport>();
    qRegisterMetaType<Pop3Outcome>();
    qRegisterMetaType<Pop3MessageKey>();
}

quint64 Pop3Worker::checkAccount(const Pop3Account& account) {
    // The number is returned before the job runs; the lambda holds its own copy of the account, so
    // the caller may change or drop theirs.
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account] { runCheck(request, account); }, Qt::QueuedConnection);
    return request;
}

quint64 Pop3Worker::deleteMessages(const Pop3Account& account, const QList<Pop3MessageKey>& keys) {
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account, keys] { runDeletion(request, account, keys); },
        Qt::QueuedConnection);
    return request;
}

quint64 Pop3Worker::fetchMessage(const Pop3Account& account, const Pop3MessageKey& key) {
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account, key] { runFetch(request, account, key); },
        Qt::QueuedConnection);
    return request;
}

void Pop3Worker::cancel() {
    // The flag comes first: a request that clears the abort after this still sees the flag.
    m_cancelledUpTo = m_issued.load();
    // The abort wakes any socket wait that is blocked, and the notification wakes waitForRoom.
    m_session.abort();
    m_aheadChanged.notify_all();
}

void Pop3Worker::setReadAheadLimit(qint64 bytes) {
    const std::lock_guard lock(m_aheadMutex);
    // A negative value is clamped to 0, and 0 means no limit, since waitForRoom only waits while
    // the limit is above 0.
    m_readAheadLimit = std::max<qint64>(bytes, 0);
}

void Pop3Worker::messageTaken(quint64 request, qint64 bytes) {
    {
        const std::lock_guard lock(m_aheadMutex);
        // Bytes reported for an older request are ignored, because runCheck reset the count when
        // the newer one began.
        if (request != m_aheadRequest)
            return;
        m_aheadBytes -= bytes;
    }
    m_aheadChanged.notify_all();
}

// Blocks while the bytes held ahead are at or above the limit; returns false when the request was
// cancelled, which stops the fetch loop.
bool Pop3Worker::waitForRoom(quint64 request) {
    std::unique_lock lock(m_aheadMutex);
    // The cancel flag is set outside the lock: waking now and then sees it even when its
    // notification came just before the wait.
    while (m_readAheadLimit > 0 && m_aheadBytes >= m_readAheadLimit && !isCancelled(request))
        m_aheadChanged.wait_for(lock, std::chrono::milliseconds(50));
    return !isCancelled(request);
}

void Pop3Worker::endWith(quint64 request, const Pop3Status& status) {
    m_session.close();
    // A cancelled request reports Cancelled even when the abort surfaced as another error such as
    // a lost connection, and then no errorOccurred is emitted.
    if (status.error == Pop3Error::Cancelled || isCancelled(request)) {
        Q_EMIT finished(request, Pop3Outcome::Cancelled);
        return;
    }
    Q_EMIT errorOccurred(request, status);
    Q_EMIT finished(request, Pop3Outcome::Failed);
}

Pop3Status Pop3Worker::open(quint64 request, const Pop3Account& account) {
    // Clears an abort left by an earlier cancel, so it cannot fail this request's first wait; a
    // cancel that covers this request is still caught by the check that follows.
    m_session.clearAbort();
    if (isCancelled(request))
        return {Pop3Error::Cancelled, QStringLiteral("cancelled")};
    // Credentials and the address are checked before connecting, so a BadInput result means
    // nothing was sent.
    if (!CredentialsSafe(account))
        return {Pop3Error::BadInput,
                QStringLiteral("the user name or password holds CR, LF or NUL or is too long")};
    Pop3ServerAddress::Problem problem = Pop3ServerAddress::Problem::None;
    const std::optional<Pop3ServerAddress> server =
        Pop3ServerAddress::parse(account.host, account.port, &problem);
    if (!server)
        return {Pop3Error::BadInput, problem == Pop3ServerAddress::Problem::BadPort
                                         ? QStringLiteral("the server's port is not 1 to 65535")
                                         : QStringLiteral("the server's name is not valid")};
    Pop3Status status = m_session.connectToHost(server->host, server->port, server->security);
    if (!status.ok())
        return status;
    // Emitted before login, so the receiver knows the server was reached even when the login then
    // fails.
    Q_EMIT connected(request);
    return m_session.login(account.user, account.password, account.clearTextAllowed);
}

void Pop3Worker::runCheck(quint64 request, const Pop3Account& account) {
    if (Pop3Status s = open(request, account); !s.ok())
        return endWith(request, s);
    QList<Pop3MessageInfo> messages;
    if (Pop3Status s = m_session.listMessages(&messages); !s.ok())
        return endWith(request, s);
    Q_EMIT mailboxOpened(request, int(messages.size()));
    if (!m_session.unlistedNumbers().isEmpty())
        Q_EMIT messagesUnlisted(request, m_session.unlistedNumbers());

    {
        // Starts the read-ahead count for this request, so messageTaken calls for an older request
        // no longer count.
        const std::lock_guard lock(m_aheadMutex);
        m_aheadRequest = request;
        m_aheadBytes = 0;
    }
    QList<Pop3FetchRequest> requests;
    requests.reserve(messages.size());
    for (const Pop3MessageInfo& info : std::as_const(messages))
        requests.append({info.number, info.size > kWholeMessageLimit || account.webMail});

    // Replies come in order: the one being read is the one after the last taken.
    qsizetype reading = 0;
    qint64 reported = 0;
    m_session.setProgressHandler([&](qint64 received, qint64 expected) {
        // A count lower than the last report means the counter started again for the next reply.
        if (received < reported)
            reported = 0; // the next reply
        // With a step of 32768, counts of 40000, 70000 and 73000 report at 40000, skip 70000 (only
        // 30000 more) and report at 73000.
        if (received - reported >= kProgressStep) {
            reported = received;
            // Clamped because reading equals the message count once the last reply has been taken.
            const Pop3MessageInfo& info = messages[std::min(reading, messages.size() - 1)];
            Q_EMIT transferProgress(request, info.number, received, expected);
        }
    });
    // Holds the per-message refusal that stopped the loop, since fetchEach's own status may still
    // be ok.
    Pop3Status refusal;
    Pop3Status status = m_session.fetchEach(
        requests, [&](qsizetype index, const Pop3Status& fetched, QByteArray&& data) {
            if (!fetched.ok()) {
                refusal = fetched;
                return false;
            }
            Pop3FetchedMessage message;
            message.position = int(index) + 1;
            message.info = messages[index];
            message.whole = !requests[index].headerOnly;
            message.data = std::move(data);
            message.key = Pop3MessageKey::of(message.info, message.data);
            {
                const std::lock_guard lock(m_aheadMutex);
                // Counted before the emit, so a receiver that takes the message at once subtracts
                // from a total that already includes it.
                m_aheadBytes += message.data.size();
            }
            Q_EMIT messageFetched(request, message);
            reading = index + 1;
            reported = 0;
            // The receiver must leave room before the next reply is read.
            return index + 1 == requests.size() || waitForRoom(request);
        });
    // Cleared because the handler captures locals of this function by reference.
    m_session.setProgressHandler({});
    if (!status.ok())
        return endWith(request, status);
    if (!refusal.ok())
        return endWith(request, refusal);
    // Catches a cancel that came after the last message was delivered.
    if (isCancelled(request))
        return endWith(request, {Pop3Error::Cancelled, {}});
    // Nothing was marked, so how the server answers QUIT does not matter.
    m_session.quit();
    Q_EMIT finished(request, Pop3Outcome::Completed);
}

void Pop3Worker::runFetch(quint64 request, const Pop3Account& account, const Pop3MessageKey& key) {
    if (Pop3Status s = open(request, account); !s.ok())
        return endWith(request, s);
    Pop3MessageFinder finder(m_session);
    if (Pop3Status s = finder.list(); !s.ok())
        return endWith(request, s);
    int number = 0;
    if (Pop3Status s = finder.find(key, &number); !s.ok())
        return endWith(request, s);
    // The finder gives 0 when no message in the fresh listing matches the key.
    if (number == 0)
        return endWith(request, {Pop3Error::NoSuchMessage,
                                 QStringLiteral("the message is no longer on the server")});
    Pop3FetchedMessage message;
    message.position = 1;
    message.whole = true;
    message.info = finder.listed(number);
    Pop3Status status = m_session.fetchMessage(number, &message.data);
    if (!status.ok())
        return endWith(request, status);
    message.key = Pop3MessageKey::of(message.info, message.data);
    // QUIT goes before the message is emitted, and its answer is ignored because nothing was
    // marked for deletion.
    m_session.quit();
    Q_EMIT messageFetched(request, message);
    Q_EMIT finished(request, Pop3Outcome::Completed);
}

void Pop3Worker::runDeletion(quint64 request, const Pop3Account& account,
                             const QList<Pop3MessageKey>& keys) {
    // The report is emitted on every path, failures included, so the receiver learns which key
    // positions were missing or refused.
    Pop3DeletionReport report;
    auto fail = [&](const Pop3Status& status) {
        Q_EMIT deletionReported(request, report);
        endWith(request, status);
    };
    if (Pop3Status s = open(request, account); !s.ok())
        return fail(s);
    Pop3MessageFinder finder(m_session);
    if (Pop3Status s = finder.list(); !s.ok())
        return fail(s);

    QList<int> marked;
    for (int position = 0; position < keys.size(); ++position) {
        if (isCancelled(request))
            return fail({Pop3Error::Cancelled, {}});
        int number = 0;
        if (Pop3Status s = finder.find(keys.at(position), &number); !s.ok())
            return fail(s);
        if (number == 0) {
            report.missing.append(position);
            continue;
        }
        // A -ERR for one message is recorded and the loop goes on; any other error ends the job.
        Pop3Status status = m_session.markDeleted(number);
        if (status.ok()) {
            marked.append(position);
        } else if (status.error == Pop3Error::ServerRefused) {
            report.refused.append(position);
            Q_EMIT errorOccurred(request, status);
        } else if (status.error == Pop3Error::NoSuchMessage) {
            report.missing.append(position); // a key repeated, or one found twice
        } else {
            return fail(status);
        }
    }
    // A cancel seen here stops the job before QUIT is sent.
    if (isCancelled(request))
        return fail({Pop3Error::Cancelled, {}});

    Pop3Status quit = m_session.quit();
    if (!quit.ok()) {
        // Marks a server -ERR to QUIT apart from a lost connection.
        report.quitRefused = quit.error == Pop3Error::ServerRefused;
        return fail(quit);
    }
    // The server deletes marked messages only when QUIT succeeds, so committed and deleted are set
    // only here.
    report.committed = true;
    report.deleted = marked;
    Q_EMIT deletionReported(request, report);
    Q_EMIT finished(request, Pop3Outcome::Completed);
}
