// One blocking POP3 conversation (RFC 1939) over libetpan: connect (with TLS from the first
// byte, or through STLS whenever CAPA offers it, RFC 2595), USER/PASS, STAT, LIST with UIDL,
// TOP n 0 and RETR (several in flight when CAPA lists PIPELINING, RFC 2449), DELE and QUIT. Every
// step returns a Pop3Status; a failure of the connection itself (time-out, drop, oversized reply,
// abort) also closes the session. Message numbers hold only within one session: callers keep a
// Pop3MessageKey to find a message again.
#pragma once

#include "Pop3Address.h"
#include "Pop3Transport.h"
#include "Pop3Types.h"

#include <QList>
#include <QSet>
#include <functional>
#include <vector>

struct mailpop3;
struct mailpop3_msg_info;

struct Pop3SessionOptions {
    int timeoutMs = 30'000;              // connect, and each wait for the server
    qint64 maxMessageBytes = 64LL << 20; // RETR and TOP replies above this are refused
    // Every reply must bring at least minBytesPerSecond on average over any rateWindowMs, so
    // one shorter than a window's worth must be complete within one window.
    qint64 minBytesPerSecond = 1024;
    int rateWindowMs = 60'000;
    // The most of a header a message is read for; a TOP n 0 reply past it is refused.
    qint64 maxHeaderBytes = 1 << 20;
    // The most TOP and RETR commands fetchEach() keeps in flight when the server lists
    // PIPELINING; 1 sends each only after the reply to the one before.
    int pipelineDepth = 32;
};

// One message for fetchEach() to read: its header only (TOP n 0) or whole (RETR n).
struct Pop3FetchRequest {
    int number = 0;
    bool headerOnly = false;
};

// Whom the session trusts. The defaults are the program's; tests change them.
struct Pop3Trust {
    // A PEM file of the certificate authorities to trust in place of the system's trust
    // store (empty: the system's).
    QString caFile;
    // False treats every server as outside the local networks, so that a test on a loopback
    // address sees how a clear-text login to a distant server is handled.
    bool localNetworksAllowClearText = true;
};

class Pop3Session {
public:
    explicit Pop3Session(Pop3SessionOptions options = {});
    // Drops the connection without QUIT, so the server applies no deletion.
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // Connects and reads the greeting. With StartTlsWhenOffered the session asks CAPA and
    // sends STLS when it is listed; a TLS failure (a refused STLS, a failed handshake, a
    // certificate that is not valid for `host`) is Pop3Error::TlsFailed and never falls back
    // to clear text.
    Pop3Status connectToHost(const QString& host, quint16 port = Pop3ServerAddress::kPlainPort,
                             Pop3Security security = Pop3Security::StartTlsWhenOffered);
    // USER and PASS; names and passwords holding CR, LF or NUL are refused unsent. Without
    // TLS the password goes out only to a server on a local network or when
    // clearTextAllowed; otherwise nothing is sent and the result is ClearTextRefused.
    Pop3Status login(const QString& user, const QString& password, bool clearTextAllowed = false);
    Pop3Status messageCount(int* count);
    // LIST and UIDL together: the messages of this session in order of their numbers.
    Pop3Status listMessages(QList<Pop3MessageInfo>* messages);
    // The numbers that STAT counted but that the last LIST gave no readable size for (a size
    // past 64 bits, a missing or broken line): those messages are in none of the lists.
    const QList<int>& unlistedNumbers() const { return m_unlisted; }
    // TOP n 0 and RETR n. Each reply may be at most half again the size LIST gave, and a header
    // at most maxHeaderBytes (and half again); a larger one ends the session with TooLarge.
    Pop3Status fetchHeader(int number, QByteArray* header);
    Pop3Status fetchMessage(int number, QByteArray* message);
    // Reads the requested messages in order, each within the same bounds as fetchHeader() and
    // fetchMessage(). When the server lists PIPELINING up to pipelineDepth commands are in
    // flight, else one at a time. `take` gets each reply in turn: its index in `requests`, its
    // status (a refusal, such as -ERR or a message over the size limit, leaves the session
    // usable) and its content. When `take` returns false no further command is sent, the
    // replies to those already sent are read and dropped, so the session stays in step, and
    // the call ends. Returns a failure only when the session could not go on (it is closed).
    using FetchTaker =
        std::function<bool(qsizetype index, const Pop3Status& status, QByteArray&& content)>;
    Pop3Status fetchEach(const QList<Pop3FetchRequest>& requests, const FetchTaker& take);
    // Whether the server listed PIPELINING when asked (CAPA once per session, after login).
    bool serverPipelines() const { return m_pipelining; }
    // DELE n: the server only marks the message; it is gone once quit() succeeds.
    Pop3Status markDeleted(int number);
    // QUIT: ok only when the server answered +OK, i.e. applied every deletion of the session.
    Pop3Status quit();
    // Drops the connection without QUIT.
    void close();

    bool isConnected() const { return m_state != State::Disconnected; }
    bool isLoggedIn() const { return m_state == State::Transaction; }
    // Whether the connection runs over TLS.
    bool isEncrypted() const { return m_transport.isEncrypted(); }
    // Takes effect from the next connection.
    void setTrust(const Pop3Trust& trust) { m_trust = trust; }

    // Called during TOP and RETR with the bytes received so far and the size LIST gave.
    void setProgressHandler(std::function<void(qint64 received, qint64 expected)> handler) {
        m_progress = std::move(handler);
    }

    // Thread-safe: makes a blocked call return Cancelled at once and every later call fail
    // the same way until clearAbort().
    void abort() { m_transport.abort(); }
    void clearAbort() { m_transport.clearAbort(); }

private:
    enum class State { Disconnected, Authorization, Transaction };

    Pop3Status requireLogin();
    Pop3Status ensureListed();
    Pop3Status requireListed(int number);
    // The entry of the last listing for a number, or null.
    const Pop3MessageInfo* listedMessage(int number) const;
    Pop3Status failed(int code, Pop3Error refusal);
    Pop3Status connectionFailure();
    Pop3Status startTls(const QString& host);
    Pop3Status startTlsWhenOffered(const QString& host);
    Pop3Status fetchContent(int number, bool headerOnly, QByteArray* content);
    // Why a request is answered without asking the server (no such message, too large), or ok.
    Pop3Status localRefusal(const Pop3FetchRequest& request) const;
    // Reads one TOP or RETR reply: a refusal keeps the session, any other failure closes it.
    Pop3Status readContentReply(const Pop3FetchRequest& request, QByteArray* content);
    Pop3Status readCapabilities();
    Pop3Status readListing(const char* command, qint64 budget, QList<QByteArray>* lines,
                           bool* refused);
    bool sendLine(const QByteArray& line);
    // Sends a command and reads its one-line reply; nullptr when either failed.
    const char* exchangeLine(const QByteArray& command);
    void installMessageTable();
    void releaseMessageTable();
    QString serverText() const;
    qint64 contentBudget(qint64 announced, bool headerOnly) const;

    Pop3SessionOptions m_options;
    Pop3Trust m_trust;
    Pop3Transport m_transport;
    mailpop3* m_pop = nullptr;
    State m_state = State::Disconnected;
    bool m_listed = false;
    bool m_capabilitiesRead = false;
    bool m_pipelining = false;
    QList<Pop3MessageInfo> m_messages;
    QList<int> m_unlisted;
    QSet<int> m_deleted;
    // libetpan looks messages up in its own table; this session fills it from its own
    // reading of LIST, so the library never parses a listing itself.
    std::vector<mailpop3_msg_info> m_tableEntries;
    std::function<void(qint64, qint64)> m_progress;
};
