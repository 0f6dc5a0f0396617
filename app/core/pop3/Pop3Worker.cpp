#include "Pop3Worker.h"

#include "Pop3Replies.h"

#include <QHash>
#include <QSet>

namespace {

// Transfer progress is reported at most once per this many bytes.
constexpr qint64 kProgressStep = 32 * 1024;

bool credentialsSafe(const Pop3Account& account) {
    return Pop3Replies::isSafeArgument(account.user.toUtf8()) &&
           Pop3Replies::isSafeArgument(account.password.toUtf8());
}

} // namespace

Pop3Worker::Pop3Worker(Pop3SessionOptions options, QObject* parent)
    : QObject(parent), m_session(options) {
    qRegisterMetaType<Pop3Status>();
    qRegisterMetaType<Pop3FetchedMessage>();
    qRegisterMetaType<Pop3DeletionReport>();
    qRegisterMetaType<Pop3Outcome>();
}

quint64 Pop3Worker::checkAccount(const Pop3Account& account) {
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account] { runCheck(request, account); }, Qt::QueuedConnection);
    return request;
}

quint64 Pop3Worker::deleteMessages(const Pop3Account& account, const QList<QByteArray>& uidls) {
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account, uidls] { runDeletion(request, account, uidls); },
        Qt::QueuedConnection);
    return request;
}

quint64 Pop3Worker::fetchMessage(const Pop3Account& account, const QByteArray& uidl) {
    quint64 request = ++m_issued;
    QMetaObject::invokeMethod(
        this, [this, request, account, uidl] { runFetch(request, account, uidl); },
        Qt::QueuedConnection);
    return request;
}

void Pop3Worker::cancel() {
    // The flag comes first: a request that clears the abort after this still sees the flag.
    m_cancelledUpTo = m_issued.load();
    m_session.abort();
}

void Pop3Worker::endWith(quint64 request, const Pop3Status& status) {
    m_session.close();
    if (status.error == Pop3Error::Cancelled || isCancelled(request)) {
        Q_EMIT finished(request, Pop3Outcome::Cancelled);
        return;
    }
    Q_EMIT errorOccurred(request, status);
    Q_EMIT finished(request, Pop3Outcome::Failed);
}

Pop3Status Pop3Worker::open(quint64 request, const Pop3Account& account) {
    m_session.clearAbort();
    if (isCancelled(request))
        return {Pop3Error::Cancelled, QStringLiteral("cancelled")};
    if (!credentialsSafe(account))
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

    int position = 0;
    for (const Pop3MessageInfo& info : std::as_const(messages)) {
        if (isCancelled(request))
            return endWith(request, {Pop3Error::Cancelled, {}});
        Pop3FetchedMessage message;
        message.position = ++position;
        message.info = info;
        message.whole = info.size <= kWholeMessageLimit && !account.webMail;

        qint64 reported = 0;
        Q_EMIT transferProgress(request, info.number, 0, info.size);
        m_session.setProgressHandler([&](qint64 received, qint64 expected) {
            if (received - reported >= kProgressStep) {
                reported = received;
                Q_EMIT transferProgress(request, info.number, received, expected);
            }
        });
        Pop3Status status = message.whole ? m_session.fetchMessage(info.number, &message.data)
                                          : m_session.fetchHeader(info.number, &message.data);
        m_session.setProgressHandler({});
        if (!status.ok())
            return endWith(request, status);
        Q_EMIT messageFetched(request, message);
    }
    // Nothing was marked, so how the server answers QUIT does not matter.
    m_session.quit();
    Q_EMIT finished(request, Pop3Outcome::Completed);
}

Pop3Status Pop3Worker::mapUidls(QHash<QByteArray, Pop3MessageInfo>* byUidl) {
    QList<Pop3MessageInfo> messages;
    if (Pop3Status s = m_session.listMessages(&messages); !s.ok())
        return s;
    // Numbers hold only in this session: each message is found again by its UIDL.
    QSet<QByteArray> ambiguous;
    for (const Pop3MessageInfo& info : std::as_const(messages)) {
        if (info.uidl.isEmpty())
            continue;
        if (byUidl->contains(info.uidl))
            ambiguous.insert(info.uidl);
        byUidl->insert(info.uidl, info);
    }
    for (const QByteArray& uidl : std::as_const(ambiguous))
        byUidl->remove(uidl);
    return Pop3Status::success();
}

void Pop3Worker::runFetch(quint64 request, const Pop3Account& account, const QByteArray& uidl) {
    if (Pop3Status s = open(request, account); !s.ok())
        return endWith(request, s);
    QHash<QByteArray, Pop3MessageInfo> byUidl;
    if (Pop3Status s = mapUidls(&byUidl); !s.ok())
        return endWith(request, s);
    if (!byUidl.contains(uidl))
        return endWith(request, {Pop3Error::NoSuchMessage,
                                 QStringLiteral("the message is no longer on the server")});
    Pop3FetchedMessage message;
    message.position = 1;
    message.info = byUidl.value(uidl);
    message.whole = true;
    Pop3Status status = m_session.fetchMessage(message.info.number, &message.data);
    if (!status.ok())
        return endWith(request, status);
    m_session.quit();
    Q_EMIT messageFetched(request, message);
    Q_EMIT finished(request, Pop3Outcome::Completed);
}

void Pop3Worker::runDeletion(quint64 request, const Pop3Account& account,
                             const QList<QByteArray>& uidls) {
    Pop3DeletionReport report;
    auto fail = [&](const Pop3Status& status) {
        Q_EMIT deletionReported(request, report);
        endWith(request, status);
    };
    if (Pop3Status s = open(request, account); !s.ok())
        return fail(s);
    QHash<QByteArray, Pop3MessageInfo> byUidl;
    if (Pop3Status s = mapUidls(&byUidl); !s.ok())
        return fail(s);

    QList<QByteArray> marked;
    QSet<QByteArray> seen;
    for (const QByteArray& uidl : uidls) {
        if (isCancelled(request))
            return fail({Pop3Error::Cancelled, {}});
        if (seen.contains(uidl))
            continue;
        seen.insert(uidl);
        if (!byUidl.contains(uidl)) {
            report.missing.append(uidl);
            continue;
        }
        Pop3Status status = m_session.markDeleted(byUidl.value(uidl).number);
        if (status.ok()) {
            marked.append(uidl);
        } else if (status.error == Pop3Error::ServerRefused) {
            report.refused.append(uidl);
            Q_EMIT errorOccurred(request, status);
        } else if (status.error == Pop3Error::NoSuchMessage) {
            report.missing.append(uidl);
        } else {
            return fail(status);
        }
    }
    if (isCancelled(request))
        return fail({Pop3Error::Cancelled, {}});

    Pop3Status quit = m_session.quit();
    if (!quit.ok())
        return fail(quit);
    report.committed = true;
    report.deleted = marked;
    Q_EMIT deletionReported(request, report);
    Q_EMIT finished(request, Pop3Outcome::Completed);
}
