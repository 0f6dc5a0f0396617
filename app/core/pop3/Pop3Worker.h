// The POP3 session on a worker thread, so that the main window never blocks: requests go in
// through thread-safe calls and come back as queued signals. Every signal carries the id of
// the request it belongs to.
#pragma once

#include "Pop3MessageKey.h"
#include "Pop3Session.h"
#include "Pop3Types.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>

// The mailbox a request works on.
struct Pop3Account {
    QString host; // the account's server field: "host", "host:port", "[v6]:port" (Pop3Address.h)
    quint16 port = 110; // the port when the server field names none
    QString user;
    QString password;
    bool webMail = false; // WebMail accounts are only ever read header first (TOP n 0)
    // The user was told that this account's password travels in clear: a server outside the
    // local networks that offers no TLS may have it. Otherwise such a request ends with
    // Pop3Error::ClearTextRefused before the password is sent.
    bool clearTextAllowed = false;
};

// One message read during a check.
struct Pop3FetchedMessage {
    int position = 0; // 1 for the first message of the check, up to the mailbox count
    Pop3MessageInfo info;
    Pop3MessageKey key; // finds the message again in a later session
    bool whole = false; // the whole message (RETR), else its header only (TOP n 0)
    QByteArray data;
};

// What a deletion request did, each message named by its position in the request's keys. The
// server applies deletions only when it answers QUIT with +OK, so `deleted` is filled only then
// (`committed`); otherwise nothing was deleted.
struct Pop3DeletionReport {
    bool committed = false;
    bool quitRefused = false; // the server answered QUIT with -ERR: it deleted nothing
    QList<int> deleted;
    QList<int> refused; // DELE answered -ERR: left on the server
    QList<int> missing; // found no message, or more than one (see Pop3MessageFinder): untouched
};

enum class Pop3Outcome { Completed, Failed, Cancelled };

class Pop3Worker : public QObject {
    Q_OBJECT
public:
    // Messages up to this size are read whole during a check; larger ones header only.
    static constexpr qint64 kWholeMessageLimit = 50'000;

    explicit Pop3Worker(Pop3SessionOptions options = {}, QObject* parent = nullptr);

    // Thread-safe. Connects, counts, and for each message reads its size and UIDL and then
    // the whole message or its header; nothing is deleted. Returns the request's id.
    quint64 checkAccount(const Pop3Account& account);
    // Thread-safe. Finds each message by its key in a new session, marks those messages
    // deleted and ends with QUIT. Returns the request's id.
    quint64 deleteMessages(const Pop3Account& account, const QList<Pop3MessageKey>& keys);
    // Thread-safe. Reads one whole message (RETR), found by its key in a new session; a
    // message that is gone gives errorOccurred with Pop3Error::NoSuchMessage. For reading a
    // body on demand after a header-only check.
    quint64 fetchMessage(const Pop3Account& account, const Pop3MessageKey& key);
    // Whom the sessions trust (tests give their own CA); call before the first request.
    void setTrust(const Pop3Trust& trust) { m_session.setTrust(trust); }
    // Thread-safe. Cancels the running request and every one requested before this call:
    // each ends quietly with Pop3Outcome::Cancelled, without QUIT (so nothing is deleted).
    void cancel();
    // Thread-safe. During a check, the fetched messages the receiver has not yet reported done
    // with (messageTaken()) may hold at most this many bytes before the next one is read; a
    // receiver slower than the server then holds a few messages, not the whole mailbox.
    // 0, the default: no limit.
    void setReadAheadLimit(qint64 bytes);
    // Thread-safe. The receiver is done with a message of `bytes` fetched by check `request`.
    void messageTaken(quint64 request, qint64 bytes);

Q_SIGNALS:
    void connected(quint64 request);
    void mailboxOpened(quint64 request, int messageCount);
    // During a transfer: bytes received so far of message `number` and the size LIST gave.
    void transferProgress(quint64 request, int number, qint64 received, qint64 expected);
    void messageFetched(quint64 request, const Pop3FetchedMessage& message);
    // During a check: messages the server counted but gave no readable size for, which are
    // not read (see Pop3Session::unlistedNumbers()).
    void messagesUnlisted(quint64 request, const QList<int>& numbers);
    // A failure; non-fatal ones (a refused DELE) let the request go on.
    void errorOccurred(quint64 request, const Pop3Status& status);
    void deletionReported(quint64 request, const Pop3DeletionReport& report);
    void finished(quint64 request, Pop3Outcome outcome);

private:
    void runCheck(quint64 request, const Pop3Account& account);
    void runDeletion(quint64 request, const Pop3Account& account,
                     const QList<Pop3MessageKey>& keys);
    void runFetch(quint64 request, const Pop3Account& account, const Pop3MessageKey& key);
    bool isCancelled(quint64 request) const { return request <= m_cancelledUpTo.load(); }
    // Waits until the messages ahead of the receiver leave room for one more; false when the
    // request is cancelled.
    bool waitForRoom(quint64 request);
    Pop3Status open(quint64 request, const Pop3Account& account);
    // Ends a request after a failed step: quietly when that failure was the cancel.
    void endWith(quint64 request, const Pop3Status& status);

    Pop3Session m_session;
    std::atomic<quint64> m_issued{0};
    std::atomic<quint64> m_cancelledUpTo{0};

    std::mutex m_aheadMutex;
    std::condition_variable m_aheadChanged;
    qint64 m_readAheadLimit = 0;
    quint64 m_aheadRequest = 0; // the check whose messages are counted
    qint64 m_aheadBytes = 0;    // fetched by it and not yet taken
};

Q_DECLARE_METATYPE(Pop3FetchedMessage)
Q_DECLARE_METATYPE(Pop3DeletionReport)
Q_DECLARE_METATYPE(Pop3Outcome)
