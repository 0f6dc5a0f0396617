/*
 * Puts a SOCKS handshake between the TCP connect and the user's session-connected event. Connect
 * points the base socket at the proxy and marks that connect as the proxy's. When the base reports
 * it, FireSessionConnected sends the first request, and ReadSocksReply reads each reply and sends
 * the next request. Once the connect reply arrives, the base's session-connected event fires for
 * the user. Meanwhile m_socksStep records which reply is awaited and keeps data events inside this
 * layer. Connection bytes that arrive with the connect reply wait in m_leftover, and RecvRaw
 * serves them first.
 */
#include "SocksSocket.h"

#include "SocketResolve.h"
#include "SocksReply.h"
#include "WinsockErrors.h"

#include <QPointer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

void TCustomSocksSocket::SetSocksServer(const QString& value) {
    if (State() != wsClosed) {
        ReportError(QStringLiteral("Can't change socks server if not closed"));
        return;
    }
    m_socksServer = value.trimmed();
}

void TCustomSocksSocket::SetSocksPort(const QString& value) {
    if (State() != wsClosed) {
        ReportError(QStringLiteral("Can't change socks port if not closed"));
        return;
    }
    m_socksPort = value.trimmed();
}

void TCustomSocksSocket::SetSocksLevel(const QString& value) {
    if (State() != wsClosed) {
        ReportError(QStringLiteral("Can't change socks level if not closed"));
        return;
    }
    // Case is folded, so "4a" is stored as "4A", the form the rest of the class compares against.
    const QString level = value.trimmed().toUpper();
    if (level != QLatin1String("4") && level != QLatin1String("4A") &&
        level != QLatin1String("5")) {
        ReportError(QStringLiteral("Invalid socks level. Must be 4, 4A or 5."));
        return;
    }
    m_socksLevel = level;
}

void TCustomSocksSocket::ResetToDefaults() {
    TCustomAsyncSocket::ResetToDefaults();
    m_socksStep = SocksIdle;
    m_awaitingProxyConnect = false;
    m_socksServer.clear();
    m_socksPort.clear();
    m_socksLevel = QStringLiteral("5");
    m_reply.clear();
    m_leftover.clear();
}

void TCustomSocksSocket::Connect() {
    if (m_socksServer.isEmpty()) {
        SetConnectVia({}, {});
        TCustomAsyncSocket::Connect();
        return;
    }
    if (Proto().toLower() != QLatin1String("tcp")) {
        ReportError(QStringLiteral("tcp is the only protocol supported thru socks server"));
        return;
    }
    // Each of these travels with a one-byte length: a longer one would be cut and misread.
    const bool authenticate = SocksLevelIs5() && m_socksAuthentication == socksAuthenticateUsercode;
    // Level 4 sends a resolved IPv4 address and not the host name, so only 4A and 5 limit its
    // length; the password counts only when level 5 will send it.
    if ((m_socksLevel != QLatin1String("4") && Addr().toLatin1().size() > Socks::MaxFieldLength) ||
        m_socksUsercode.toLatin1().size() > Socks::MaxFieldLength ||
        (authenticate && m_socksPassword.toLatin1().size() > Socks::MaxFieldLength)) {
        ReportError(QStringLiteral("socks value longer than 255 bytes"));
        return;
    }
    // The port is resolved before any state changes, so a port that cannot be resolved throws out
    // of Connect and leaves the socket as it was.
    m_targetPort = SocketResolvePort(Port(), Proto());
    SetConnectVia(m_socksServer, m_socksPort.isEmpty() ? QStringLiteral("1080") : m_socksPort);
    m_reply.clear();
    m_leftover.clear();
    m_boundAddr.clear();
    m_boundPort.clear();
    // From here the step is nonzero, so received data goes to ReadSocksReply; levels 4 and 4A move
    // on to SocksReply once the proxy connects.
    m_socksStep = SocksMethod;
    m_awaitingProxyConnect = true;
    TCustomAsyncSocket::Connect();
}

void TCustomSocksSocket::Listen() {
    if (!m_socksServer.isEmpty()) {
        ReportError(QStringLiteral("listening is not supported thru socks server"));
        return;
    }
    TCustomAsyncSocket::Listen();
}

void TCustomSocksSocket::FireSocksConnected(int error) {
    if (OnSocksConnected)
        OnSocksConnected(this, error);
}

void TCustomSocksSocket::FireSocksError(int error, const QString& message) {
    // A handler may destroy the socket; alive is null then, and nothing after the handler touches
    // the socket.
    QPointer<TCustomSocksSocket> alive(this);
    m_socksStep = SocksIdle;
    if (OnSocksError)
        OnSocksError(this, error, message);
    if (!alive)
        return;
    // The user has not yet had session-connected, so the failure is reported as a failed connect,
    // and the socket is then closed unless a handler already closed it.
    TCustomAsyncSocket::FireSessionConnected(error);
    if (alive && State() != wsClosed)
        CloseWithError(true, error);
}

void TCustomSocksSocket::FireAuthState(int state) {
    if (OnSocksAuthState)
        OnSocksAuthState(this, state);
}

void TCustomSocksSocket::FireSessionConnected(int error) {
    // With no proxy connect pending, this is the plain socket's event and goes straight to the
    // base.
    if (!m_awaitingProxyConnect) {
        TCustomAsyncSocket::FireSessionConnected(error);
        return;
    }
    m_awaitingProxyConnect = false;
    QPointer<TCustomSocksSocket> alive(this);
    FireSocksConnected(error);
    if (!alive)
        return;
    // A failed connect to the proxy is passed on as the session's own failure.
    if (error != 0) {
        m_socksStep = SocksIdle;
        TCustomAsyncSocket::FireSessionConnected(error);
        return;
    }
    if (State() != wsConnected)
        return; // the handler closed the socket
    if (SocksLevelIs5()) {
        // The method is remembered so that ReadSocksReply can refuse a reply asking for a password
        // it was not offered.
        m_requestedMethod = m_socksAuthentication == socksAuthenticateUsercode ? 2 : 0;
        m_reply.clear();
        SendString(Socks::MethodRequest(m_requestedMethod == 2));
    } else {
        SendConnectRequest();
    }
}

void TCustomSocksSocket::SendAuthRequest() {
    m_socksStep = SocksAuth;
    m_reply.clear();
    QPointer<TCustomSocksSocket> alive(this);
    // State 0 tells the handler that authentication starts; the handler may close the socket, so
    // the request is sent only while the socket is still connected.
    FireAuthState(0);
    if (alive && State() == wsConnected)
        SendString(Socks::AuthRequest(m_socksUsercode.toLatin1(), m_socksPassword.toLatin1()));
}

void TCustomSocksSocket::SendConnectRequest() {
    m_socksStep = SocksReply;
    m_reply.clear();
    if (SocksLevelIs5()) {
        SendString(Socks::Connect5Request(Addr().toLatin1(), m_targetPort));
    } else if (m_socksLevel == QLatin1String("4A")) {
        SendString(
            Socks::Connect4aRequest(Addr().toLatin1(), m_targetPort, m_socksUsercode.toLatin1()));
    } else {
        // Level 4 cannot carry a name, so the host is resolved here, blocking, and a failure ends
        // the negotiation as host not found.
        quint32 address = 0;
        try {
            address = SocketResolveHost(Addr());
        } catch (const ESocketException&) {
            FireSocksError(Winsock::HostNotFound, QStringLiteral("host not found"));
            return;
        }
        SendString(Socks::Connect4Request(address, m_targetPort, m_socksUsercode.toLatin1()));
    }
}

bool TCustomSocksSocket::FireDataAvailable(int error) {
    if (!SocksNegotiating())
        return TCustomAsyncSocket::FireDataAvailable(error);
    // While negotiating, every data event is consumed here and never reaches the user's handlers.
    ReadSocksReply(error);
    return true;
}

void TCustomSocksSocket::ReadSocksReply(int error) {
    if (error != 0) {
        if (m_socksStep == SocksAuth)
            FireAuthState(2);
        FireSocksError(error, QStringLiteral("data receive error"));
        return;
    }
    // One byte more than the buffer holds, so a reply that would not fit shows as too long.
    char chunk[Socks::ReplyBufferSize + 1];
    // Reads at most one byte past the buffer: with 100 bytes collected, room is 29, so m_reply can
    // reach 129 bytes and no more.
    const int room = Socks::ReplyBufferSize + 1 - int(m_reply.size());
    const int n = TCustomAsyncSocket::RecvRaw(chunk, room, 0);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        if (m_socksStep == SocksAuth)
            FireAuthState(2);
        FireSocksError(Winsock::FromErrno(errno), QStringLiteral("data receive error"));
        return;
    }
    if (n == 0)
        return; // the peer has gone: the close event follows
    m_reply.append(chunk, n);
    // The step is copied because SendAuthRequest, SendConnectRequest and FireSocksError change
    // m_socksStep while the switch still needs it.
    const SocksStep step = m_socksStep;
    Socks::Reply reply;
    if (step == SocksMethod)
        reply = Socks::ReadMethodReply(m_reply);
    else if (step == SocksAuth)
        reply = Socks::ReadAuthReply(m_reply);
    else
        reply = Socks::ReadConnectReply(m_reply, SocksLevelIs5());
    // A reply still incomplete at 129 bytes can never fit, so it is refused.
    if (reply.outcome == Socks::Outcome::NeedMore && m_reply.size() > Socks::ReplyBufferSize)
        reply = Socks::Failure(20001, QStringLiteral("too much data availaible"));
    if (reply.outcome == Socks::Outcome::NeedMore)
        return;
    if (reply.outcome == Socks::Outcome::Failed) {
        if (step == SocksAuth)
            FireAuthState(2);
        FireSocksError(reply.error, reply.message);
        return;
    }
    QPointer<TCustomSocksSocket> alive(this);
    switch (step) {
    case SocksMethod:
        // The method reader accepts method 2 even when 0 was offered, so that case is refused
        // here.
        if (reply.method == 2 && m_requestedMethod != 2) {
            FireSocksError(20003, QStringLiteral("authentification method not acceptable"));
            return;
        }
        if (reply.method == 2) {
            SendAuthRequest();
            return;
        }
        // Authentication was offered but the server chose none, so state 3, not required, is
        // reported.
        if (m_requestedMethod != 0)
            FireAuthState(3);
        if (alive && State() == wsConnected)
            SendConnectRequest();
        return;
    case SocksAuth:
        FireAuthState(1);
        if (alive && State() == wsConnected)
            SendConnectRequest();
        return;
    default:
        m_boundAddr = reply.boundAddress;
        m_boundPort = reply.boundPort;
        // Bytes past the reply's length already belong to the target connection.
        m_leftover = m_reply.mid(reply.length);
        m_reply.clear();
        m_socksStep = SocksIdle;
        // This calls the base's event, not this override, so the user's session-connected fires
        // now, for the target.
        TCustomAsyncSocket::FireSessionConnected(0);
        if (alive)
            DeliverLeftover();
        return;
    }
}

void TCustomSocksSocket::DeliverLeftover() {
    QPointer<TCustomSocksSocket> alive(this);
    while (alive && !m_leftover.isEmpty() && State() == wsConnected) {
        const qsizetype before = m_leftover.size();
        // FireDataAvailable now goes to the base. The loop stops when a round takes nothing from
        // m_leftover, so a handler that does not read cannot make it spin.
        if (!FireDataAvailable(0) || !alive || m_leftover.size() == before)
            return;
    }
}

void TCustomSocksSocket::FireSessionClosed(int error) {
    // Closing during authentication reports it as failed (2) before the close event.
    if (m_socksStep == SocksAuth)
        FireAuthState(2);
    m_socksStep = SocksIdle;
    m_awaitingProxyConnect = false;
    TCustomAsyncSocket::FireSessionClosed(error);
}

// The proxy's requests are the socket's own business: the user hears of sent data only once
// the target is connected.
void TCustomSocksSocket::FireDataSent(int error) {
    if (!SocksNegotiating() && !m_awaitingProxyConnect)
        TCustomAsyncSocket::FireDataSent(error);
}

int TCustomSocksSocket::GetRcvdCount() {
    if (m_leftover.isEmpty())
        return TCustomAsyncSocket::GetRcvdCount();
    const int more = TCustomAsyncSocket::GetRcvdCount();
    // A negative count from the base is taken as zero, so the leftover bytes are still counted.
    return int(m_leftover.size()) + std::max(more, 0);
}

int TCustomSocksSocket::RecvRaw(char* buffer, int length, int flags) {
    // During negotiation, reads bypass m_leftover. Afterwards m_leftover is served before the
    // socket, one call taking at most what it holds, and MSG_PEEK leaves the bytes in place.
    if (m_leftover.isEmpty() || SocksNegotiating())
        return TCustomAsyncSocket::RecvRaw(buffer, length, flags);
    const int n = std::min(int(m_leftover.size()), std::max(length, 0));
    std::memcpy(buffer, m_leftover.constData(), size_t(n));
    if (!(flags & MSG_PEEK))
        m_leftover.remove(0, n);
    return n;
}
