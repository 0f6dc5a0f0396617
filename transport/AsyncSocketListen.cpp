// Listening, accepting and taking over an accepted connection.
#include "AsyncSocket.h"

#include "SocketDispatcher.h"
#include "WinsockErrors.h"

#include <QPointer>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>

// Listen needs the port, the protocol and the address all assigned; any one missing sets
// InvalidArgument and reports it before a descriptor is created.
void TCustomAsyncSocket::Listen() {
    if (!m_portAssigned) {
        m_lastError = Winsock::InvalidArgument;
        ReportSocketError(QStringLiteral("listen: port not assigned"));
        return;
    }
    if (!m_protoAssigned) {
        m_lastError = Winsock::InvalidArgument;
        ReportSocketError(QStringLiteral("listen: protocol not assigned"));
        return;
    }
    if (!m_addrAssigned) {
        m_lastError = Winsock::InvalidArgument;
        ReportSocketError(QStringLiteral("listen: address not assigned"));
        return;
    }
    ResolveParts();
    DeleteBufferedData();
    const bool datagram = m_socketType == 2;
    // A datagram socket (m_socketType 2) gets SOCK_DGRAM, anything else SOCK_STREAM; both kinds
    // are made non-blocking and close-on-exec at creation.
    m_fd = ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    m_protoNumber);
    if (m_fd < 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("socket"));
        return;
    }
    // Each descriptor handed to the dispatcher goes with a new serial number.
    ++m_serial;
    m_dispatcher->Attach(m_fd, m_serial,
                         datagram ? SocketDispatcher::Mode::Datagram
                                  : SocketDispatcher::Mode::Listening);
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer)) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        // ReportSocketError runs user handlers that may destroy this socket, so the QPointer
        // decides whether Close may still be called on it.
        QPointer<TCustomAsyncSocket> alive(this);
        ReportSocketError(QStringLiteral("Bind"));
        if (alive)
            Close();
        return;
    }
    ChangeState(wsBound);
    // UDP has no listen step: the socket steps through Bound, Listening and Connected in turn,
    // arms reading and reports the session as connected at once.
    if (datagram) {
        ChangeState(wsListening);
        ChangeState(wsConnected);
        m_dispatcher->ArmRead(true);
        FireSessionConnected(0);
        return;
    }
    // At most 5 connections may wait to be accepted.
    if (::listen(m_fd, 5) != 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("Listen"));
        return;
    }
    ChangeState(wsListening);
    m_dispatcher->ArmRead(true);
}

int TCustomAsyncSocket::Accept() {
    if (m_state != wsListening) {
        m_lastError = Winsock::InvalidArgument;
        ReportSocketError(QStringLiteral("not a listening socket"));
        return -1;
    }
    socklen_t len = sizeof(m_peer);
    m_acceptedHandle =
        ::accept4(m_fd, reinterpret_cast<sockaddr*>(&m_peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Reading is re-armed whether accept succeeded or failed, so a further pending connection
    // still raises an event.
    m_dispatcher->ArmRead(true);
    if (m_acceptedHandle < 0) {
        m_lastError = Winsock::FromErrno(errno);
        ReportSocketError(QStringLiteral("Accept"));
        return -1;
    }
    return m_acceptedHandle;
}

void TCustomAsyncSocket::Dup(int handle) {
    // 0 and -1 are refused as handles.
    if (handle == 0 || handle == -1) {
        m_lastError = Winsock::InvalidArgument;
        ReportSocketError(QStringLiteral("Dup"));
        return;
    }
    // An open descriptor is closed first and the state is set directly, so no state-change event
    // fires for that close.
    if (m_fd >= 0) {
        CloseDescriptor();
        m_state = wsClosed;
    }
    // The taken-over handle is made non-blocking and close-on-exec, like those this class creates
    // itself.
    m_fd = handle;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    ++m_serial;
    m_dispatcher->Attach(m_fd, m_serial, SocketDispatcher::Mode::Stream);
    SetLingerOption();
    ChangeState(wsConnected);
    m_dispatcher->ArmRead(true);
}
