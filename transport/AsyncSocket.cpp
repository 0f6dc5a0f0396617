/*
 * Implements a non-blocking IPv4 socket over POSIX calls whose readiness is watched by an owned
 * SocketDispatcher, with outcomes delivered through optional On... callbacks. Address, port,
 * protocol and local port are changed only while closed and turned into numbers lazily by
 * ResolveParts when Connect runs; Connect then creates the descriptor and attaches it under a
 * fresh serial. Dispatcher reports come back through SocketEvent, which drops stale ones and hands
 * the rest to DispatchEvent in a fixed order of connect, read, write, accept and close. Outgoing
 * bytes wait in a queue of TSocketBuffer blocks that TryToSend drains as far as the system takes
 * them. Because a callback may close, reconnect or destroy the object, methods that fire one check
 * afterwards, through a QPointer and the serial, before touching state again.
 */
#include "AsyncSocket.h"

#include "SocketDispatcher.h"
#include "SocketResolve.h"
#include "WinsockErrors.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// The dispatcher forwards each readiness report to SocketEvent together with the serial the
// descriptor was attached under; the settings then start from their defaults.
TCustomAsyncSocket::TCustomAsyncSocket(QObject* parent)
    : QObject(parent),
      m_dispatcher(std::make_unique<SocketDispatcher>(
          [this](quint64 serial, int events, int error) { SocketEvent(serial, events, error); })) {
    ResetToDefaults();
}

TCustomAsyncSocket::~TCustomAsyncSocket() {
    // Marking destruction first keeps CloseWithError from firing OnSessionClosed into an object
    // that is being torn down.
    m_destroying = true;
    // A callback fired while closing could throw; the catch keeps that exception from leaving the
    // destructor.
    try {
        CancelLookup();
        if (m_state != wsClosed)
            Close();
    } catch (...) {
        // Nothing may leave a destructor; the descriptor is closed below regardless.
    }
    // Runs even when Close was skipped because the state was already wsClosed, so an open
    // descriptor is still released and detached.
    CloseDescriptor();
    DeleteBufferedData();
}

// Returns the settings to their initial values after each close: address and port unassigned,
// protocol tcp and counted as assigned, local port 0, flush time-out 60 seconds. It leaves
// m_serial, m_sendFlags, the via host and port and the byte counters m_sentCount and
// m_takenFromSocket as they are.
void TCustomAsyncSocket::ResetToDefaults() {
    m_peer = sockaddr_in{};
    m_peer.sin_family = AF_INET;
    m_addrResolved = m_portResolved = m_localPortResolved = m_protoResolved = false;
    m_addrAssigned = m_portAssigned = false;
    m_proto = QStringLiteral("tcp");
    m_protoAssigned = true;
    m_protoNumber = IPPROTO_TCP;
    // 1 is a stream socket; 2, chosen by ResolveParts for udp, is a datagram socket.
    m_socketType = 1;
    m_localPort = QStringLiteral("0");
    // Linger on with a zero time-out, so close does not wait for unsent data.
    m_lingerOnOff = wsLingerOn;
    m_lingerTimeout = 0;
    m_fd = -1;
    m_state = wsClosed;
    m_allSent = true;
    m_readCount = 0;
    m_paused = false;
    m_closeEventFired = false;
    m_flushTimeout = 60;
}

// Shared setter for Addr, Port and Proto. Assigning exactly the text a field already holds is a
// no-op even while open; any other change needs the closed state. The stored text is trimmed, a
// blank one leaves the field unassigned so Connect refuses it, and the resolved flag is cleared so
// ResolveParts looks the text up again.
void TCustomAsyncSocket::AssignWhileClosed(const char* what, const QString& value, QString& field,
                                           bool& assigned, bool& resolved) {
    if (assigned && field == value)
        return;
    if (m_state != wsClosed) {
        ReportError(QStringLiteral("Cannot change %1 if not closed").arg(QLatin1String(what)));
        return;
    }
    field = value.trimmed();
    assigned = !field.isEmpty();
    resolved = false;
}

void TCustomAsyncSocket::SetAddr(const QString& value) {
    AssignWhileClosed("Addr", value, m_addr, m_addrAssigned, m_addrResolved);
}

void TCustomAsyncSocket::SetPort(const QString& value) {
    AssignWhileClosed("Port", value, m_port, m_portAssigned, m_portResolved);
}

void TCustomAsyncSocket::SetProto(const QString& value) {
    AssignWhileClosed("Proto", value, m_proto, m_protoAssigned, m_protoResolved);
}

// Unlike the other settings the text is stored untrimmed and has no assigned flag: whatever it
// holds, empty included, goes to SocketResolvePort on the next Connect.
void TCustomAsyncSocket::SetLocalPort(const QString& value) {
    if (m_state != wsClosed) {
        ReportError(QStringLiteral("Cannot change LocalPort if not closed"));
        return;
    }
    m_localPort = value;
    m_localPortResolved = false;
}

// m_sendFlags holds 1 for urgent and 0 for normal; any other value is reported and then read as
// normal.
TSocketSendFlags TCustomAsyncSocket::SendFlags() const {
    if (m_sendFlags != 0 && m_sendFlags != 1)
        const_cast<TCustomAsyncSocket*>(this)->ReportError(
            QStringLiteral("Invalid internal SendFlags"));
    return m_sendFlags == 1 ? wsSendUrgent : wsSendNormal;
}

// An urgent setting makes SendRaw add MSG_OOB on stream sockets.
void TCustomAsyncSocket::SetSendFlags(TSocketSendFlags flags) {
    if (flags != wsSendNormal && flags != wsSendUrgent) {
        ReportError(QStringLiteral("Invalid SendFlags"));
        return;
    }
    m_sendFlags = flags == wsSendUrgent ? 1 : 0;
}

// Looks up only the parts whose resolved flag is clear, so repeated Connects reuse earlier
// results. The protocol comes first because both port lookups take its name. The peer port is kept
// in network order in m_peer and in host order in m_portNumber: port 110 becomes htons(110) in
// sin_port and 110 again in m_portNumber.
void TCustomAsyncSocket::ResolveParts() {
    if (!m_protoResolved) {
        m_protoNumber = SocketResolveProto(m_proto);
        m_socketType = m_protoNumber == IPPROTO_UDP ? 2 : 1;
        m_protoResolved = true;
    }
    if (!m_portResolved) {
        m_peer.sin_port = htons(SocketResolvePort(m_port, m_proto));
        m_portNumber = ntohs(m_peer.sin_port);
        m_portResolved = true;
    }
    if (!m_localPortResolved) {
        m_localPortNumber = SocketResolvePort(m_localPort, m_proto);
        m_localPortResolved = true;
    }
    // Through a proxy the target's name is the proxy's to resolve.
    if (!m_addrResolved && m_viaHost.isEmpty()) {
        m_peer.sin_addr.s_addr = SocketResolveHost(m_addr);
        m_addrResolved = true;
    }
}

// Refuses to start while an open descriptor is in use, or while port, address or protocol is
// unassigned, each with its own error. A datagram socket is bound, armed and reported connected at
// once. A stream socket gets its options and a non-blocking connect whose outcome arrives later as
// a Connect event.
void TCustomAsyncSocket::Connect() {
    if (m_fd >= 0 && m_state != wsClosed) {
        ReportError(QStringLiteral("Connect: Socket already in use"));
        return;
    }
    if (!m_portAssigned) {
        ReportError(QStringLiteral("Connect: No Port Specified"));
        return;
    }
    if (!m_addrAssigned) {
        ReportError(QStringLiteral("Connect: No IP Address Specified"));
        return;
    }
    if (!m_protoAssigned) {
        ReportError(QStringLiteral("Connect: No Protocol Specified"));
        return;
    }
    ResolveParts();
    // With a via host the proxy's address and port overwrite the peer in m_peer, looked up again
    // on every Connect.
    if (!m_viaHost.isEmpty()) {
        m_peer.sin_addr.s_addr = SocketResolveHost(m_viaHost);
        m_peer.sin_port = htons(SocketResolvePort(m_viaPort, m_proto));
        m_addrResolved = m_portResolved = false; // the next Connect looks again
    }
    // Bytes queued for an earlier connection must not go out on this one.
    DeleteBufferedData();
    const int type = m_socketType == 2 ? SOCK_DGRAM : SOCK_STREAM;
    // Non-blocking from the start, so connect, send and recv never stall the event loop;
    // close-on-exec keeps the descriptor out of child processes.
    m_fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, m_protoNumber);
    if (m_fd < 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("Connect (socket)"));
        return;
    }
    // A new serial tags the events of this descriptor, so SocketEvent can tell them apart from
    // late ones of an earlier connection.
    ++m_serial;
    const bool datagram = m_socketType == 2;
    // A stream socket is attached in connecting mode until its handshake ends; a datagram socket
    // has no handshake.
    m_dispatcher->Attach(m_fd, m_serial,
                         datagram ? SocketDispatcher::Mode::Datagram
                                  : SocketDispatcher::Mode::Connecting);
    ChangeState(wsOpened);
    const int on = 1;
    if (!datagram) {
        // Binding happens only for a local port other than 0; otherwise the system picks a port
        // when connecting.
        if (m_localPortNumber != 0)
            BindLocal();
        SetLingerOption();
        // Each failing option reports its error and ends Connect before any connect call is made.
        if (::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) {
            m_lastError = Winsock::FromErrno(errno);
            ReportSocketError(QStringLiteral("setsockopt(SO_KEEPALIVE)"));
            return;
        }
        if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
            m_lastError = Winsock::FromErrno(errno);
            ReportSocketError(QStringLiteral("setsockopt(SO_REUSEADDR)"));
            return;
        }
        // Commands are short and wait for their reply: holding them back for a full segment
        // would stall each dialogue on the peer's delayed acknowledgement.
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    } else {
        // A datagram socket is always bound, even to port 0, so BindLocal records the port the
        // system chose in m_localPort.
        BindLocal();
        // Only a send to the broadcast address needs SO_BROADCAST.
        if (m_peer.sin_addr.s_addr == INADDR_BROADCAST &&
            ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
            m_lastError = Winsock::FromErrno(errno);
            ReportSocketError(QStringLiteral("setsockopt(SO_BROADCAST)"));
            return;
        }
    }
    if (m_fd < 0)
        return; // an error handler closed the socket
    // With no handshake, the datagram socket is reported connected here with error 0, from inside
    // Connect rather than from the event loop.
    if (datagram) {
        m_dispatcher->ArmRead(true);
        ChangeState(wsConnected);
        FireSessionConnected(0);
        return;
    }
    // A connect that completes at once and one still in progress are handled alike: both go to
    // wsConnecting with write notification armed, leaving the outcome to the dispatcher's events.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer)) == 0 ||
        errno == EINPROGRESS) {
        ChangeState(wsConnecting);
        m_dispatcher->ArmWrite(true);
        return;
    }
    // Any other errno is an immediate failure.
    m_lastError = Winsock::FromErrno(errno);
    ReportSocketError(QStringLiteral("Connect"));
}

// Binds to every local interface on m_localPortNumber, then reads the bound port back, so a
// request for port 0 ends with the system's choice in both m_localPortNumber and m_localPort.
// Errors go straight to ReportError, without the closing that ReportSocketError does for some
// codes.
void TCustomAsyncSocket::BindLocal() {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = INADDR_ANY;
    local.sin_port = htons(m_localPortNumber);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportError(QStringLiteral("winsock.bind failed, error #%1").arg(m_lastError));
        return;
    }
    socklen_t len = sizeof(local);
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportError(QStringLiteral("winsock.getsockname failed, error #%1").arg(m_lastError));
        return;
    }
    m_localPortNumber = ntohs(local.sin_port);
    m_localPort = QString::number(m_localPortNumber);
}

// wsLingerNoSet leaves the system's default; any other setting applies SO_LINGER with on or off
// and m_lingerTimeout seconds.
void TCustomAsyncSocket::SetLingerOption() {
    if (m_lingerOnOff == wsLingerNoSet)
        return;
    if (m_fd < 0) {
        ReportError(QStringLiteral("Cannot set linger option at this time"));
        return;
    }
    linger l{};
    l.l_onoff = m_lingerOnOff == wsLingerOn ? 1 : 0;
    l.l_linger = m_lingerTimeout;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("setsockopt(SO_LINGER)"));
    }
}

void TCustomAsyncSocket::SetLingerOnOff(TSocketLingerOnOff value) {
    m_lingerOnOff = value;
    // An open connection takes the new setting at once, so its close follows it.
    if (m_fd >= 0 && m_socketType == 1)
        SetLingerOption();
}

void TCustomAsyncSocket::SetLingerTimeout(int seconds) {
    // A negative time-out would make the system wait without end on close.
    m_lingerTimeout = std::clamp(seconds, 0, 65535);
    if (m_fd >= 0 && m_socketType == 1)
        SetLingerOption();
}

// An empty host means no proxy: ResolveParts then resolves the target itself. Both values take
// effect on the next Connect only.
void TCustomAsyncSocket::SetConnectVia(const QString& host, const QString& port) {
    m_viaHost = host;
    m_viaPort = port;
}

// The state is stored before OnChangeState runs, so the handler already reads the new state from
// the object and gets the old one as an argument.
void TCustomAsyncSocket::ChangeState(TSocketState newState) {
    const TSocketState old = m_state;
    m_state = newState;
    FireChangeState(old, newState);
}

void TCustomAsyncSocket::SocketEvent(quint64 serial, int events, int error) {
    // A late event of an earlier connection, or of a paused socket, is dropped.
    if (serial != m_serial || m_fd < 0 || m_paused)
        return;
    // Exceptions from handlers, or from ReportError when no OnError is set, go to
    // HandleBgException instead of unwinding into the dispatcher.
    try {
        DispatchEvent(events, error);
    } catch (const std::exception& e) {
        HandleBgException(e);
    } catch (...) {
        HandleBgException(ESocketException(QStringLiteral("Unknown exception")));
    }
}

// After each callback, same() checks that the object still exists and still runs the same
// descriptor, since a handler may delete it, close it or reconnect it; any change ends the
// dispatch at once.
void TCustomAsyncSocket::DispatchEvent(int events, int error) {
    QPointer<TCustomAsyncSocket> alive(this);
    const quint64 serial = m_serial;
    auto same = [&] { return alive && m_serial == serial && m_fd >= 0; };
    // A failed connect still passes through wsConnected and fires OnSessionConnected with its
    // error, and is then closed unless the handler already closed it.
    if (events & SocketEvents::Connect) {
        ChangeState(wsConnected);
        // Reading is armed only for a connection that succeeded.
        if (error == 0)
            m_dispatcher->ArmRead(true);
        FireSessionConnected(error);
        if (!same())
            return;
        if (error != 0 && m_state != wsClosed) {
            Close();
            return;
        }
    }
    // Set when the read already met the end of the stream, so the close step below does not read a
    // second time.
    bool readToEnd = false;
    if (events & SocketEvents::Read) {
        ReadWaitingData(error);
        if (!same())
            return;
        if (m_peerGone) {
            // The read met the end of the stream: the close event comes right after it.
            events |= SocketEvents::Close;
            error = m_peerGoneError;
            readToEnd = true;
        }
    }
    // OnDataSent fires only once the queue has fully drained, not on every write event.
    if (events & SocketEvents::Write) {
        TryToSend();
        if (!same())
            return;
        if (m_allSent)
            FireDataSent(error);
        if (!same())
            return;
    }
    if (events & SocketEvents::Accept) {
        FireSessionAvailable(error);
        if (!same())
            return;
    }
    // A close is not handled while the state is still wsConnecting. Otherwise data still waiting
    // is offered first, OnSessionClosed fires at most once per connection through
    // m_closeEventFired, and the descriptor is then closed with the event's error.
    if ((events & SocketEvents::Close) && m_state != wsConnecting) {
        if (!readToEnd) {
            ReadWaitingData(0);
            if (!same())
                return;
        }
        if (OnSessionClosed && !m_closeEventFired) {
            m_closeEventFired = true;
            FireSessionClosed(error);
            if (!same())
                return;
        }
        // No write shutdown here, since the session is already ending from the other side.
        if (m_state != wsClosed)
            CloseWithError(false, error);
    }
}

// Offers waiting data to OnDataAvailable again and again, measuring progress by m_takenFromSocket,
// which RecvRaw and ReceiveFrom raise by each byte they take. Without a handler each pass reads
// and discards up to 1024 bytes, counted in m_readCount. A stream keeps going only while its last
// receive filled the buffer; a datagram socket keeps going while FIONREAD shows bytes waiting.
void TCustomAsyncSocket::ReadWaitingData(int error) {
    QPointer<TCustomAsyncSocket> alive(this);
    const quint64 serial = m_serial;
    const quint64 atStart = m_takenFromSocket;
    const bool stream = m_socketType == 1;
    auto same = [&] { return alive && m_serial == serial && m_fd >= 0; };
    // A whole event that consumed nothing switches read notification off until the next
    // receive, so a handler that reads nothing cannot make the notifier spin. On a stream it
    // first looks whether the peer has gone, since its handler may not have asked.
    auto endOfEvent = [&] {
        // Nothing to do when the object changed, when something was consumed, or when the end of
        // the stream was already seen.
        if (!same() || m_takenFromSocket != atStart || m_peerGone)
            return;
        if (stream) {
            char probe;
            // A one-byte peek that removes nothing: 0 means an orderly end and a hard error a
            // broken connection, and either marks the peer gone so DispatchEvent runs its close
            // step.
            const ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                m_peerGone = true;
                m_peerGoneError = n == 0 ? 0 : Winsock::FromErrno(errno);
                return;
            }
            if (n < 0)
                return; // nothing after all: the notifier stays as it is
        }
        // Reached with data still unread on a stream, or on any datagram socket: notification
        // stays off until a later receive arms it again.
        m_dispatcher->ArmRead(false);
    };
    try {
        for (;;) {
            // Cleared on each pass so only an error from this pass ends the loop.
            m_lastError = 0;
            const quint64 before = m_takenFromSocket;
            if (!FireDataAvailable(error)) {
                char sink[1024];
                // With no handler the bytes are drained and dropped so the notifier does not keep
                // firing; EAGAIN only means nothing was there.
                const int n = RecvRaw(sink, sizeof(sink), 0);
                if (n > 0)
                    m_readCount += n;
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    m_lastError = Winsock::FromErrno(errno);
            }
            if (!same() || m_lastError != 0)
                return endOfEvent();
            // A pass that consumed nothing ends the loop, so a handler that reads nothing
            // cannot keep it going.
            if (m_takenFromSocket == before || m_peerGone)
                return endOfEvent();
            // A stream read that came back short has taken all there was; a datagram socket
            // asks whether another datagram waits.
            if (stream) {
                // RecvRaw sets m_lastRecvFilled only for plain stream receives that returned
                // exactly the length asked for.
                if (!m_lastRecvFilled)
                    return;
                continue;
            }
            int waiting = 0;
            // A failing FIONREAD stores its error and ends the loop with notification left armed.
            if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
                m_lastError = Winsock::FromErrno(errno);
                return;
            }
            if (waiting <= 0)
                return;
        }
    } catch (const std::exception& e) {
        // Only std::exception is caught here; it is handled only if the object still exists.
        if (alive)
            HandleBgException(e);
    }
}

// Returns whether a handler took the event, so ReadWaitingData drains the data itself when none is
// set.
bool TCustomAsyncSocket::FireDataAvailable(int error) {
    if (!OnDataAvailable)
        return false;
    OnDataAvailable(this, error);
    return true;
}

// Each Fire method calls its callback only when one is set; an unset event is skipped without
// notice.
void TCustomAsyncSocket::FireSessionAvailable(int error) {
    if (OnSessionAvailable)
        OnSessionAvailable(this, error);
}

void TCustomAsyncSocket::FireSessionConnected(int error) {
    if (OnSessionConnected)
        OnSessionConnected(this, error);
}

void TCustomAsyncSocket::FireSessionClosed(int error) {
    if (OnSessionClosed)
        OnSessionClosed(this, error);
}

void TCustomAsyncSocket::FireDataSent(int error) {
    if (OnDataSent)
        OnDataSent(this, error);
}

void TCustomAsyncSocket::FireChangeState(TSocketState oldState, TSocketState newState) {
    if (OnChangeState)
        OnChangeState(this, oldState, newState);
}

void TCustomAsyncSocket::FireDnsLookupDone(int error) {
    if (OnDnsLookupDone)
        OnDnsLookupDone(this, error);
}

void TCustomAsyncSocket::FireError() {
    if (OnError)
        OnError(this);
}

// Queues the bytes and tries to send them at once; what the system does not take waits for write
// events. Returns the length queued, 0 for an empty or negative length, or -1 when not connected.
// m_allSent is cleared first and only TryToSend sets it again; when everything went out at once, a
// posted Write event makes DispatchEvent fire OnDataSent later.
int TCustomAsyncSocket::Send(const char* data, int length) {
    if (m_state != wsConnected) {
        m_lastError = Winsock::NotConnected;
        ReportSocketError(QStringLiteral("Send"));
        return -1;
    }
    m_allSent = false;
    int result = 0;
    if (length > 0) {
        QueueData(data, length);
        result = length;
    }
    TryToSend();
    // OnDataSent always comes from the event loop, never from inside Send.
    if (m_allSent && m_fd >= 0 && OnDataSent)
        m_dispatcher->Post(SocketEvents::Write, 0);
    return result;
}

// Appends to the last block and opens a new block of m_bufSize whenever bytes remain after a
// write; TSocketBuffer::Write returns how many bytes it took.
void TCustomAsyncSocket::QueueData(const char* data, int length) {
    if (m_queue.empty())
        m_queue.push_back(std::make_unique<TSocketBuffer>(m_bufSize));
    while (length > 0) {
        const int taken = m_queue.back()->Write(data, length);
        data += taken;
        length -= taken;
        if (length > 0)
            m_queue.push_back(std::make_unique<TSocketBuffer>(m_bufSize));
    }
}

// Sends from the front block until the system takes less than offered or would block. A fully sent
// block is dropped while others follow it, and the last one is kept with m_allSent set. Reset,
// not-a-socket, not-connected and invalid-argument errors count as a lost session; other errors
// are reported. At the end write notification is armed only while data remains on a connected
// socket.
void TCustomAsyncSocket::TryToSend() {
    if (m_fd < 0 || m_queue.empty())
        return;
    for (;;) {
        TSocketBuffer& block = *m_queue.front();
        const char* data = nullptr;
        const int len = block.Peek(data);
        if (len > 0) {
            const int sent = SendRaw(data, len);
            if (sent > 0) {
                m_sentCount += quint64(sent);
                block.Remove(sent);
                if (sent < len)
                    break; // the network took part of it: wait for the write event
                continue;
            }
            // A send returning 0 is treated as no progress.
            if (sent == 0)
                break;
            const int err = Winsock::FromErrno(errno);
            if (err == Winsock::WouldBlock)
                break;
            if (err == Winsock::ConnectionReset || err == Winsock::NotSocket ||
                err == Winsock::NotConnected || err == Winsock::InvalidArgument) {
                m_lastError = err;
                // m_closeEventFired is set before Close so CloseWithError does not fire
                // OnSessionClosed itself; the event then fires here with the send error instead of
                // 0.
                const bool fire = !m_closeEventFired;
                m_closeEventFired = true;
                QPointer<TCustomAsyncSocket> alive(this);
                Close();
                if (alive && fire)
                    FireSessionClosed(err);
                return;
            }
            m_lastError = err;
            ReportSocketError(QStringLiteral("TryToSend failed"));
            return;
        }
        if (m_queue.size() > 1) {
            m_queue.pop_front();
            continue;
        }
        m_allSent = true;
        break;
    }
    if (m_fd >= 0)
        m_dispatcher->ArmWrite(!m_allSent && m_state == wsConnected);
}

// Subtracts the bytes TIOCOUTQ still reports in the system's send queue: 5000 bytes handed over
// with 1200 still queued gives 3800, and std::min keeps the result at 0 if the queue reports more
// than was counted. Closed and datagram sockets report m_sentCount as it is.
quint64 TCustomAsyncSocket::SentCount() const {
    int waiting = 0; // still in the system's send queue, or not yet acknowledged
    if (m_fd < 0 || m_socketType != 1 || ::ioctl(m_fd, TIOCOUTQ, &waiting) != 0 || waiting < 0)
        waiting = 0;
    return m_sentCount - std::min(m_sentCount, quint64(waiting));
}

// Datagrams always go to m_peer; MSG_NOSIGNAL keeps a broken connection from raising SIGPIPE, so
// the failure comes back as errno instead.
int TCustomAsyncSocket::SendRaw(const char* data, int length) {
    if (m_socketType == 2)
        return int(::sendto(m_fd, data, size_t(length), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer)));
    return int(::send(m_fd, data, size_t(length), MSG_NOSIGNAL | (m_sendFlags ? MSG_OOB : 0)));
}

// Sends one datagram to an explicit address, bypassing the queue and m_peer; the result is
// returned as it is, with the error stored on failure.
int TCustomAsyncSocket::SendTo(const sockaddr_in& to, const char* data, int length) {
    if (m_fd < 0)
        return -1;
    const int n = int(::sendto(m_fd, data, size_t(length), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
    if (n < 0)
        m_lastError = Winsock::FromErrno(errno);
    return n;
}

void TCustomAsyncSocket::DeleteBufferedData() {
    m_queue.clear();
}

// Holds the caller, running the event loop, until the queue drains, the descriptor closes, the
// object is destroyed or m_flushTimeout seconds pass. A time-out of 0 or less waits without a
// limit.
void TCustomAsyncSocket::FlushSendQueue() {
    TryToSend();
    QPointer<TCustomAsyncSocket> alive(this);
    // A peer that stops reading would hold the caller for ever: FlushTimeout ends the wait.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    // The cap keeps the interval in milliseconds, at most 2000000000, within a 32-bit int.
    if (m_flushTimeout > 0)
        deadline.start(std::chrono::seconds(std::min(m_flushTimeout, 2000000)));
    while (alive && m_fd >= 0 && !m_allSent && !expired) {
        // WaitForMoreEvents sleeps until something happens, so the wait does not spin; the
        // deadline timer's time-out is one such event.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (alive)
            TryToSend();
    }
}

// Runs the event loop until the socket closes, offering data that FIONREAD shows waiting to
// OnDataAvailable after each round. It ends early if the object is destroyed, the descriptor goes
// away or FIONREAD fails.
void TCustomAsyncSocket::DrainUntilClosed() {
    QPointer<TCustomAsyncSocket> alive(this);
    while (alive && m_fd >= 0 && m_state != wsClosed) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive || m_fd < 0)
            return;
        int waiting = 0;
        if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
            return;
        if (waiting > 0)
            FireDataAvailable(0);
    }
}

// Common receive path: always non-blocking, adds taken bytes to m_takenFromSocket and, for plain
// stream receives outside wsListening, records whether the buffer came back full and whether the
// peer has gone.
int TCustomAsyncSocket::RecvRaw(char* buffer, int length, int flags) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    const int n = int(::recv(m_fd, buffer, size_t(std::max(length, 0)), flags | MSG_DONTWAIT));
    // errno is saved right after recv and restored at the end, because the calls in between,
    // ArmRead among them, could change it.
    const int recvErrno = errno;
    if (n > 0)
        m_takenFromSocket += quint64(n);
    if (m_socketType == 1 && flags == 0 && m_state != wsListening) {
        m_lastRecvFilled = n > 0 && n == length;
        // A request for zero bytes that returns 0 says nothing about the peer, so it is not taken
        // as the end of the stream.
        if ((n == 0 && length > 0) ||
            (n < 0 && recvErrno != EAGAIN && recvErrno != EWOULDBLOCK && recvErrno != EINTR)) {
            m_peerGone = true;
            m_peerGoneError = n == 0 ? 0 : Winsock::FromErrno(recvErrno);
        }
    }
    // A receive re-arms read notification that a pass without reading had switched off.
    if (m_state == wsConnected || m_state == wsListening)
        m_dispatcher->ArmRead(true);
    errno = recvErrno;
    return n;
}

// Returns the recv result unchanged; an error stores its code and a success adds the bytes to
// m_readCount.
int TCustomAsyncSocket::Receive(char* buffer, int length) {
    const int n = RecvRaw(buffer, length, 0);
    if (n < 0)
        m_lastError = Winsock::FromErrno(errno);
    else
        m_readCount += n;
    return n;
}

// Reads as many bytes as FIONREAD reports in one Receive and trims the array to what arrived; an
// empty array stands alike for no data, an error or the end of the stream.
QByteArray TCustomAsyncSocket::ReceiveString() {
    const int waiting = GetRcvdCount();
    if (waiting <= 0)
        return {};
    QByteArray text(waiting, '\0');
    const int n = Receive(text.data(), waiting);
    if (n <= 0)
        return {};
    text.truncate(n);
    return text;
}

// Datagram receive that also yields the sender's address; it arms reading and counts bytes like
// RecvRaw but keeps no end-of-stream state.
int TCustomAsyncSocket::ReceiveFrom(char* buffer, int length, sockaddr_in& from) {
    if (m_fd < 0)
        return -1;
    socklen_t fromLen = sizeof(from);
    const int n = int(::recvfrom(m_fd, buffer, size_t(std::max(length, 0)), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLen));
    if (m_state == wsConnected || m_state == wsListening)
        m_dispatcher->ArmRead(true);
    if (n < 0) {
        m_lastError = Winsock::FromErrno(errno);
    } else {
        m_readCount += n;
        m_takenFromSocket += quint64(n);
    }
    return n;
}

// Returns 0 when closed, -1 after reporting a failing FIONREAD, otherwise the number of bytes
// waiting to be read.
int TCustomAsyncSocket::GetRcvdCount() {
    if (m_fd < 0)
        return 0;
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("ioctlSocket"));
        return -1;
    }
    return waiting;
}

// Detaches before closing so the dispatcher stops watching a descriptor number the system may
// reuse, and clears the end-of-stream state for the next connection.
void TCustomAsyncSocket::CloseDescriptor() {
    m_dispatcher->Detach();
    m_peerGone = false;
    m_peerGoneError = 0;
    m_lastRecvFilled = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ++m_serial; // events still queued for this connection are now stale
}

void TCustomAsyncSocket::Close() {
    CloseWithError(true, 0);
}

// With a descriptor it optionally shuts writing first so the peer sees an orderly end, closes,
// moves to wsClosed and fires OnSessionClosed unless already fired or the object is being
// destroyed. Without a descriptor only a state other than wsClosed is cleared.
void TCustomAsyncSocket::CloseWithError(bool shutFirst, int error) {
    if (m_fd >= 0) {
        if (m_state == wsClosed)
            return;
        if (shutFirst)
            ::shutdown(m_fd, SHUT_WR);
        CloseDescriptor();
        ChangeState(wsClosed);
        if (!m_destroying && !m_closeEventFired && OnSessionClosed) {
            m_closeEventFired = true;
            QPointer<TCustomAsyncSocket> alive(this);
            FireSessionClosed(error);
            if (!alive)
                return;
        }
        // The reset comes after the handler, so OnSessionClosed still sees the settings of the
        // connection that ended; it is skipped when the handler destroyed the object.
        ResetToDefaults();
        return;
    }
    if (m_state != wsClosed) {
        ChangeState(wsClosed);
        ResetToDefaults();
    }
}

// Drops queued data and, on a connected TCP socket, turns linger off before closing without a
// write shutdown.
void TCustomAsyncSocket::Abort() {
    CancelLookup();
    DeleteBufferedData();
    if (m_state == wsConnected && m_protoNumber == IPPROTO_TCP && m_fd >= 0) {
        m_lingerOnOff = wsLingerOff;
        SetLingerOption();
    }
    CloseWithError(false, 0);
}

// 0 shuts reading, 1 writing and any other value both; the descriptor stays open and the state is
// unchanged.
void TCustomAsyncSocket::ShutDown(int how) {
    if (m_fd >= 0)
        ::shutdown(m_fd, how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR);
}

// SocketEvent also drops whatever still arrives while paused, so no handler runs until
// ResumeEvents.
void TCustomAsyncSocket::PauseEvents() {
    m_paused = true;
    m_dispatcher->ArmRead(false);
    m_dispatcher->ArmWrite(false);
}

void TCustomAsyncSocket::ResumeEvents() {
    m_paused = false;
    if (m_fd >= 0 && m_state != wsClosed) {
        m_dispatcher->ArmRead(true);
        // Write stays armed while data waits or while a connect is still pending.
        m_dispatcher->ArmWrite(!m_allSent || m_state == wsConnecting);
    }
}

// Returns the text "error" in place of an address when not connected or when the lookup fails.
QString TCustomAsyncSocket::PeerAddress() {
    if (m_state != wsConnected)
        return QStringLiteral("error");
    sockaddr_in a{};
    if (GetPeerName(a) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("GetPeerName"));
        return QStringLiteral("error");
    }
    return SocketDottedAddress(a);
}

// The datagram socket is never connected in the system, so the stored m_peer serves as its peer.
int TCustomAsyncSocket::GetPeerName(sockaddr_in& address) {
    if (m_state != wsConnected || m_fd < 0)
        return -1;
    if (m_socketType == 2) {
        address = m_peer;
        return 0;
    }
    socklen_t len = sizeof(address);
    return ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &len);
}

// Returns the bound port in host order as text, or "error" outside wsBound, wsConnected and
// wsListening.
QString TCustomAsyncSocket::LocalPortText() {
    if (m_state != wsBound && m_state != wsConnected && m_state != wsListening)
        return QStringLiteral("error");
    sockaddr_in a{};
    if (GetSockName(a) != 0)
        return QStringLiteral("error");
    return QString::number(ntohs(a.sin_port));
}

int TCustomAsyncSocket::GetSockName(sockaddr_in& address) {
    if (m_fd < 0)
        return -1;
    socklen_t len = sizeof(address);
    return ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &len);
}

// Builds a message from the code, the function name and the code's text. Reset and not-connected
// codes mean the connection is gone, so the descriptor is closed and the state set to wsClosed,
// without OnSessionClosed, before the error is passed on.
void TCustomAsyncSocket::ReportSocketError(const QString& function) {
    const int code = m_lastError;
    const QString text = QStringLiteral("Error %1 in function %2\r\n%3")
                             .arg(code)
                             .arg(function, Winsock::WinsockErrorText(code));
    if (code == Winsock::ConnectionReset || code == Winsock::NotConnected) {
        if (m_fd >= 0)
            CloseDescriptor();
        if (m_state != wsClosed)
            ChangeState(wsClosed);
    }
    // Restored in case the OnChangeState handler ran something that overwrote m_lastError.
    m_lastError = code;
    ReportError(text);
}

// With an OnError handler only the event fires and the text is dropped; without one the text is
// thrown as ESocketException, which SocketEvent turns into HandleBgException during an event.
void TCustomAsyncSocket::ReportError(const QString& text) {
    if (OnError) {
        FireError();
        return;
    }
    throw ESocketException(text);
}

// OnBgException may clear canClose to keep the socket open; otherwise the socket is aborted.
// Exceptions from the handler or from Abort are swallowed so none reaches the dispatcher.
void TCustomAsyncSocket::HandleBgException(const std::exception& e) {
    bool canClose = true;
    QPointer<TCustomAsyncSocket> alive(this);
    if (OnBgException) {
        try {
            OnBgException(this, e, canClose);
        } catch (...) {
        }
    }
    if (alive && canClose) {
        try {
            Abort();
        } catch (...) {
        }
    }
}
