/*
 * Supplies libetpan's low stream driver: the static driver functions take the transport back from
 * the low stream's data pointer and call readSome and writeSome. Those go through Pop3Tls once
 * startTls() succeeds, and Pop3Tls in turn calls receive and sendRaw, so every socket wait runs
 * through waitFor, which polls the socket together with the abort eventfd for as long as
 * remainingWaitMs allows. open() resolves and connects, then wraps the socket in a stream, and
 * beginExchange() has to be called before each reply to set its budgets, deadline and pace. The
 * first failure recorded stays in m_failure, and every later read and write refuses, until open()
 * resets it.
 */
#include "Pop3Transport.h"

#include "Pop3Tls.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Fills only the five slots this transport uses; the others stay zeroed.
mailstream_low_driver MakeDriver(ssize_t (*read)(mailstream_low*, void*, size_t),
                                 ssize_t (*write)(mailstream_low*, const void*, size_t),
                                 int (*close)(mailstream_low*), int (*fd)(mailstream_low*),
                                 void (*release)(mailstream_low*)) {
    mailstream_low_driver driver{};
    driver.mailstream_read = read;
    driver.mailstream_write = write;
    driver.mailstream_close = close;
    driver.mailstream_get_fd = fd;
    driver.mailstream_free = release;
    return driver;
}

// open() passes this transport as the data pointer to mailstream_low_new.
Pop3Transport* TransportOf(mailstream_low* low) {
    return static_cast<Pop3Transport*>(low->data);
}

constexpr size_t kStreamBufferSize = 16 * 1024;

// The bytes on the wire may exceed the plaintext by TLS's framing; this much more is allowed.
qint64 WireBudgetFor(qint64 budget) {
    // For example a budget of 1,000,000 bytes allows 1,000,000 + 250,000 + 65,536 = 1,315,536
    // bytes on the wire, and a budget of 0 still allows 65,536.
    return budget + budget / 4 + 64 * 1024;
}

// The handshake's own budget: a certificate chain and the key exchange.
constexpr qint64 kHandshakeBudget = 256 * 1024;

} // namespace

Pop3Transport::Pop3Transport() {
    // When eventfd fails, m_abortFd stays -1 and abort() only sets the flag, so a blocked poll
    // sees it only after its wait ends.
    m_abortFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Pop3Transport::~Pop3Transport() {
    closeSocket();
    if (m_abortFd >= 0)
        ::close(m_abortFd);
}

// The eventfd counter stays above zero until clearAbort() reads it, so every later poll returns at
// once and waitFor reports Aborted.
void Pop3Transport::abort() {
    m_aborted = true;
    if (m_abortFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_abortFd, &one, sizeof one);
    }
}

// A read from a non-semaphore eventfd resets its counter to zero; the descriptor is non-blocking,
// so when the counter is already zero the read just fails.
void Pop3Transport::clearAbort() {
    if (m_abortFd >= 0) {
        uint64_t value = 0;
        [[maybe_unused]] ssize_t got = ::read(m_abortFd, &value, sizeof value);
    }
    m_aborted = false;
}

void Pop3Transport::fail(Failure failure) {
    // The first failure is the cause; what follows is its consequence.
    if (m_failure == Failure::None)
        m_failure = failure;
}

void Pop3Transport::closeSocket() {
    // The TLS session goes before the descriptor; once m_fd is -1, calling this again changes
    // nothing.
    m_tls.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Resets both budgets and the byte counter, and restarts the pace from now; the previous deadline
// stays stored but is ignored when withinMs is 0 or less.
void Pop3Transport::beginExchange(qint64 budget, int withinMs) {
    m_budget = budget;
    m_wireBudget = WireBudgetFor(budget);
    m_received = 0;
    m_hasDeadline = withinMs > 0;
    const auto now = std::chrono::steady_clock::now();
    if (m_hasDeadline)
        m_deadline = now + std::chrono::milliseconds(withinMs);
    m_pace.start(now);
}

// The wait is the shortest of the idle time-out, the exchange's deadline and the pace's deadline,
// and a time_point::max deadline counts as none. The added millisecond makes up for duration_cast
// rounding down, so poll does not wake just before a deadline. For example an idle time-out of
// 30000 ms, a deadline 12.4 s away and a pace deadline 5 s away give 5001 ms with TooSlow; the
// pace wins only when it is strictly shorter.
int Pop3Transport::remainingWaitMs(Failure* onExpiry) const {
    const auto now = std::chrono::steady_clock::now();
    auto msUntil = [now](std::chrono::steady_clock::time_point end) {
        if (end == std::chrono::steady_clock::time_point::max())
            return std::numeric_limits<long long>::max();
        return std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1);
    };
    long long wait = m_idleTimeoutMs;
    *onExpiry = Failure::Timeout;
    if (m_hasDeadline)
        wait = std::min(wait, msUntil(m_deadline));
    if (const long long paced = msUntil(m_pace.deadline()); paced < wait) {
        wait = paced;
        *onExpiry = Failure::TooSlow;
    }
    return int(wait);
}

// Polls the socket and the abort eventfd together; EINTR retries with a freshly computed wait, and
// an abort outranks both a time-out and a ready socket.
bool Pop3Transport::waitFor(short events) {
    for (;;) {
        if (m_aborted) {
            fail(Failure::Aborted);
            return false;
        }
        pollfd fds[2] = {{m_fd, events, 0}, {m_abortFd, POLLIN, 0}};
        Failure onExpiry = Failure::Timeout;
        int ready = ::poll(fds, 2, remainingWaitMs(&onExpiry));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            fail(Failure::Closed);
            return false;
        }
        if (fds[1].revents != 0 || m_aborted) {
            fail(Failure::Aborted);
            return false;
        }
        if (ready == 0) {
            fail(onExpiry);
            return false;
        }
        return true; // readable, writable, or an error the next call reports
    }
}

ssize_t Pop3Transport::readSome(void* buffer, size_t count) {
    // The disabled flag, a closed socket or any recorded failure make every read refuse at once.
    if (m_disabled || m_fd < 0 || m_failure != Failure::None)
        return -1;
    if (m_budget <= 0) {
        fail(Failure::TooLarge);
        return -1;
    }
    // The request is cut to what the budget allows: with 100 bytes left and 16384 asked, only 100
    // are read, and the read after that fails with TooLarge.
    size_t wanted = std::min<qint64>(qint64(count), m_budget);
    ssize_t got = m_tls ? m_tls->read(buffer, wanted) : receive(buffer, wanted);
    if (got <= 0) {
        fail(Failure::Closed); // unless a time-out, an abort or the budget came first
        return -1;
    }
    // Only plaintext is counted here; under TLS the wire bytes are counted by receive.
    m_budget -= got;
    m_received += got;
    m_pace.received(std::chrono::steady_clock::now(), got);
    if (m_observer)
        m_observer(m_received);
    return got;
}

ssize_t Pop3Transport::receive(void* buffer, size_t count) {
    auto failed = [this](Failure why) {
        fail(why);
        errno = EIO; // never EAGAIN or EINTR: TLS must not retry a failed wait
        return ssize_t(-1);
    };
    if (m_disabled || m_fd < 0 || m_failure != Failure::None)
        return failed(Failure::Closed);
    if (m_wireBudget <= 0)
        return failed(Failure::TooLarge);
    // Caps the raw read at the wire budget in the same way readSome caps the plaintext at its
    // budget.
    size_t wanted = std::min<qint64>(qint64(count), m_wireBudget);
    for (;;) {
        if (!waitFor(POLLIN))
            return failed(Failure::Closed);
        ssize_t got = ::recv(m_fd, buffer, wanted, 0);
        // The socket is non-blocking, so a spurious wake-up that finds no data goes back to
        // waiting.
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // A return of 0 is the server closing the connection, and it counts as a failure like any
        // error.
        if (got <= 0)
            return failed(Failure::Closed);
        m_wireBudget -= got;
        return got;
    }
}

// Writes have no budget and no pace; a failure records Closed unless an earlier failure is already
// the cause.
ssize_t Pop3Transport::writeSome(const void* buffer, size_t count) {
    if (m_disabled || m_fd < 0 || m_failure != Failure::None)
        return -1;
    ssize_t sent = m_tls ? m_tls->write(buffer, count) : sendRaw(buffer, count);
    if (sent < 0)
        fail(Failure::Closed);
    return sent;
}

// The raw socket write, used directly or as the TLS push; it may send fewer bytes than asked, and
// Pop3Tls::write loops over such partial sends.
ssize_t Pop3Transport::sendRaw(const void* buffer, size_t count) {
    auto failed = [this](Failure why) {
        fail(why);
        errno = EIO;
        return ssize_t(-1);
    };
    if (m_disabled || m_fd < 0 || m_failure != Failure::None)
        return failed(Failure::Closed);
    for (;;) {
        if (!waitFor(POLLOUT))
            return failed(Failure::Closed);
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // signal.
        ssize_t sent = ::send(m_fd, buffer, count, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (sent < 0)
            return failed(Failure::Closed);
        return sent;
    }
}

bool Pop3Transport::startTls(const QString& host, const QString& caFile, Pop3TlsProblem* problem,
                             QString* reason) {
    // A failure left over from earlier would make every wait refuse, so the handshake is not
    // attempted.
    if (m_fd < 0 || m_failure != Failure::None) {
        *problem = Pop3TlsProblem::Handshake;
        *reason = QStringLiteral("not connected");
        return false;
    }
    // The callbacks capture this, so the transport must outlive the Pop3Tls object, which it does
    // as the owner of m_tls.
    auto tls = std::make_unique<Pop3Tls>(
        [this](void* buffer, size_t count) { return receive(buffer, count); },
        [this](const void* buffer, size_t count) { return sendRaw(buffer, count); });
    // The handshake gets its own byte budget, and must finish within the idle time-out.
    beginExchange(kHandshakeBudget, m_idleTimeoutMs);
    if (!tls->handshake(host, caFile, problem, reason)) {
        // A wait that timed out or was aborted says so; anything else is a TLS failure, even
        // a connection the server closed: it would not speak TLS.
        if (m_failure != Failure::Timeout && m_failure != Failure::Aborted) {
            // Clearing first lets Tls replace the Closed or TooLarge that the failing wait
            // recorded, since fail() keeps only the first cause.
            m_failure = Failure::None;
            fail(Failure::Tls);
        }
        return false;
    }
    // m_tls is set only on success; after a failure m_failure is set, so the plain socket is not
    // used again either.
    m_tls = std::move(tls);
    return true;
}

// Tries one address with a non-blocking socket: connect may succeed at once, for example on
// loopback, and otherwise returns EINPROGRESS, in which case writability within timeoutMs ends the
// attempt and SO_ERROR holds its result.
bool Pop3Transport::connectOne(const void* address, unsigned addressLength, int timeoutMs,
                               int* error) {
    const auto* sockaddress = static_cast<const sockaddr*>(address);
    int fd = ::socket(sockaddress->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    if (::connect(fd, sockaddress, addressLength) == 0) {
        m_fd = fd;
        return true;
    }
    if (errno != EINPROGRESS) {
        *error = errno;
        ::close(fd);
        return false;
    }
    // waitFor polls m_fd, so the descriptor is stored before the wait and cleared again on
    // failure.
    m_fd = fd;
    beginExchange(0, timeoutMs);
    // Forced on so the connect wait uses the deadline from beginExchange, and cleared afterwards
    // so later waits keep only the idle time-out until the next beginExchange.
    m_hasDeadline = true;
    bool writable = waitFor(POLLOUT);
    m_hasDeadline = false;
    int soError = 0;
    socklen_t length = sizeof soError;
    if (writable && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0)
        return true;
    *error = writable ? soError : (m_failure == Failure::Timeout ? ETIMEDOUT : ECANCELED);
    m_fd = -1;
    ::close(fd);
    return false;
}

mailstream* Pop3Transport::open(const QString& host, quint16 port, int timeoutMs, QString* reason) {
    // Resets the state left by a previous connection, so one transport can be opened again.
    closeSocket();
    m_failure = Failure::None;
    m_disabled = false;
    m_peerAddress.clear();
    m_idleTimeoutMs = timeoutMs;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    QByteArray hostName = host.toUtf8();
    QByteArray service = QByteArray::number(port);
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses, which are tried in the order
    // it gives.
    int lookup = ::getaddrinfo(hostName.constData(), service.constData(), &hints, &addresses);
    if (lookup != 0) {
        *reason = QString::fromUtf8(gai_strerror(lookup));
        m_failure = Failure::ConnectFailed;
        return nullptr;
    }
    int error = 0;
    bool connected = false;
    for (addrinfo* a = addresses; a && !connected; a = a->ai_next) {
        // Each address starts with no failure, so a time-out on one address does not make the next
        // one refuse.
        m_failure = Failure::None;
        connected = connectOne(a->ai_addr, a->ai_addrlen, timeoutMs, &error);
        if (m_failure == Failure::Aborted)
            break;
    }
    ::freeaddrinfo(addresses);
    if (!connected) {
        *reason = QString::fromUtf8(std::strerror(error));
        // A time-out or abort from the last attempt is kept as the failure; only other errors
        // become ConnectFailed.
        if (m_failure == Failure::None)
            m_failure = Failure::ConnectFailed;
        return nullptr;
    }
    // Clears what failed attempts on earlier addresses left behind.
    m_failure = Failure::None;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    char numeric[NI_MAXHOST] = {};
    // The peer address is left empty when either call fails.
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
        ::getnameinfo(reinterpret_cast<sockaddr*>(&peer), peerLength, numeric, sizeof numeric,
                      nullptr, 0, NI_NUMERICHOST) == 0)
        m_peerAddress = QString::fromLatin1(numeric);

    // The driver holds only function pointers, so a single static instance serves every transport
    // and stays valid for as long as any stream uses it.
    static mailstream_low_driver driver = MakeDriver(
        &Pop3Transport::driverRead, &Pop3Transport::driverWrite, &Pop3Transport::driverClose,
        &Pop3Transport::driverFd, &Pop3Transport::driverFree);
    // The low stream's data is this transport, which driverRead and the other callbacks cast back.
    mailstream_low* low = mailstream_low_new(this, &driver);
    mailstream* stream = low ? mailstream_new(low, kStreamBufferSize) : nullptr;
    if (!stream) {
        // Freed with free, as driverFree does, since mailstream_low_new allocated it.
        if (low)
            std::free(low);
        closeSocket();
        *reason = QStringLiteral("out of memory");
        m_failure = Failure::ConnectFailed;
        return nullptr;
    }
    return stream;
}

ssize_t Pop3Transport::driverRead(mailstream_low* low, void* buffer, size_t count) {
    return TransportOf(low)->readSome(buffer, count);
}

ssize_t Pop3Transport::driverWrite(mailstream_low* low, const void* buffer, size_t count) {
    return TransportOf(low)->writeSome(buffer, count);
}

int Pop3Transport::driverClose(mailstream_low* low) {
    // Closing the stream closes the socket and drops TLS, but leaves the transport itself in
    // place.
    TransportOf(low)->closeSocket();
    return 0;
}

int Pop3Transport::driverFd(mailstream_low* low) {
    return TransportOf(low)->m_fd;
}

void Pop3Transport::driverFree(mailstream_low* low) {
    // The low half was allocated by mailstream_low_new; the transport itself stays.
    std::free(low);
}
