// The socket under a POP3 session, handed to libetpan as the low half of its stream. It adds
// what the library's own socket stream lacks: every wait has a time-out, every reply a slowest
// pace (Pop3ReplyPace), an end of file is an error (the library would take it for an empty line
// and loop), each reply has a byte budget, and another thread can abort a blocked call. Once TLS
// is started every byte goes through it, and all of that holds over TLS too: the byte budget
// and the pace count plaintext, and the bytes on the wire have a budget of their own.
#pragma once

#include "Pop3ReplyPace.h"
#include "Pop3Types.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/types.h>

class Pop3Tls;

struct _mailstream;
struct _mailstream_low;

class Pop3Transport {
public:
    // Timeout: no byte within the idle time-out or the exchange's time limit; TooSlow: the reply
    // fell below its slowest pace.
    enum class Failure { None, ConnectFailed, Timeout, TooSlow, Closed, TooLarge, Aborted, Tls };

    Pop3Transport();
    ~Pop3Transport();
    Pop3Transport(const Pop3Transport&) = delete;
    Pop3Transport& operator=(const Pop3Transport&) = delete;

    // Connects to host:port within timeoutMs, which is then also how long each later wait for
    // the server may go without a byte. On success returns a stream that owns the socket
    // (closing the stream closes it); on failure returns nullptr, failure() says why and
    // *reason holds the system's words.
    _mailstream* open(const QString& host, quint16 port, int timeoutMs, QString* reason);

    // Runs the TLS handshake on the open connection and verifies the server's certificate for
    // `host`; caFile, when not empty, replaces the system's trust store. On failure nothing
    // more can be sent: failure() is Tls (with *problem and *reason) unless the wait itself
    // failed (Timeout, Aborted).
    bool startTls(const QString& host, const QString& caFile, Pop3TlsProblem* problem,
                  QString* reason);
    bool isEncrypted() const { return m_tls != nullptr && m_failure == Failure::None; }
    // The numeric address of the server this connection reached.
    QString peerAddress() const { return m_peerAddress; }

    // Each reply must bring at least bytesPerSecond on average over any windowMs (see
    // Pop3ReplyPace); 0 sets no pace.
    void setMinimumRate(qint64 bytesPerSecond, int windowMs) {
        m_pace = Pop3ReplyPace(bytesPerSecond, std::chrono::milliseconds(windowMs));
    }
    // Starts a new exchange: the reply may use at most budget bytes, and must be complete
    // within withinMs when that is above 0 (else only the idle time-out applies).
    void beginExchange(qint64 budget, int withinMs = 0);
    // Called after every read with the bytes received in the current exchange.
    void setReadObserver(std::function<void(qint64)> observer) { m_observer = std::move(observer); }

    // Makes every later read and write fail at once, so the stream can be closed without
    // another byte going to the server.
    void disable() { m_disabled = true; }

    // Thread-safe: any blocked or later wait fails with Aborted until clearAbort().
    void abort();
    void clearAbort();
    bool isAborted() const { return m_aborted.load(); }

    Failure failure() const { return m_failure; }

private:
    static ssize_t driverRead(_mailstream_low* low, void* buffer, size_t count);
    static ssize_t driverWrite(_mailstream_low* low, const void* buffer, size_t count);
    static int driverClose(_mailstream_low* low);
    static int driverFd(_mailstream_low* low);
    static void driverFree(_mailstream_low* low);

    ssize_t readSome(void* buffer, size_t count);
    ssize_t writeSome(const void* buffer, size_t count);
    // The socket itself, under TLS or not: -1 with errno EIO once failure() is set.
    ssize_t receive(void* buffer, size_t count);
    ssize_t sendRaw(const void* buffer, size_t count);
    bool waitFor(short events);
    // How long the next wait may last, and the failure when it ends without an event.
    int remainingWaitMs(Failure* onExpiry) const;
    bool connectOne(const void* address, unsigned addressLength, int timeoutMs, int* error);
    void fail(Failure failure);
    void closeSocket();

    int m_fd = -1;
    int m_abortFd = -1;
    std::atomic<bool> m_aborted{false};
    bool m_disabled = false;
    Failure m_failure = Failure::None;
    int m_idleTimeoutMs = 0; // set by open()
    qint64 m_budget = 0;
    qint64 m_received = 0;
    qint64 m_wireBudget = 0;
    std::unique_ptr<Pop3Tls> m_tls;
    QString m_peerAddress;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_hasDeadline = false;
    Pop3ReplyPace m_pace{0, std::chrono::milliseconds(0)};
    std::function<void(qint64)> m_observer;
};
