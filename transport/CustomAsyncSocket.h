// The transport's non-blocking IPv4 socket (TCP or UDP). It never blocks the event loop: every
// network event reaches it through its dispatcher and comes out as one of its events. Outgoing
// bytes wait in a queue of fixed-size blocks and leave as fast as the network takes them. The
// layers above it (SOCKS, line mode, synchronous wait) and the class the transport creates
// are in AsyncSocket.h.
#pragma once

#include "SocketBuffer.h"
#include "SocketResolve.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>

class SocketDispatcher;

// Every socket failure and every misuse of a socket.
class ESocketException : public std::runtime_error {
public:
    explicit ESocketException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

enum TSocketState {
    wsInvalidState = 0,
    wsOpened = 1,
    wsBound = 2,
    wsConnecting = 3,
    wsConnected = 4,
    wsAccepting = 5,
    wsListening = 6,
    wsClosed = 7
};
enum TSocketSendFlags { wsSendNormal = 0, wsSendUrgent = 1 };
enum TSocketLingerOnOff { wsLingerOff = 0, wsLingerOn = 1, wsLingerNoSet = 2 };

class TCustomAsyncSocket : public QObject {
    Q_OBJECT
public:
    using TErrorEvent = std::function<void(TCustomAsyncSocket*, int)>;
    using TChangeState = std::function<void(TCustomAsyncSocket*, TSocketState, TSocketState)>;
    using TNotifyEvent = std::function<void(TCustomAsyncSocket*)>;
    using TBgExceptionEvent =
        std::function<void(TCustomAsyncSocket*, const std::exception&, bool& canClose)>;

    explicit TCustomAsyncSocket(QObject* parent = nullptr);
    ~TCustomAsyncSocket() override;

    // Properties. Addr, Port, Proto and LocalPort change only while closed.
    QString Addr() const { return m_addr; }
    void SetAddr(const QString& value);
    QString Port() const { return m_port; }
    virtual void SetPort(const QString& value);
    QString Proto() const { return m_proto; }
    virtual void SetProto(const QString& value);
    QString LocalPort() const { return m_localPort; }
    void SetLocalPort(const QString& value);
    QString DnsResult() const { return m_dnsResult; }
    TSocketState State() const { return m_state; }
    // Bytes that have left over this socket's whole life, all connections: on a stream those
    // the peer has acknowledged, so the count grows only while data really flows.
    quint64 SentCount() const;
    int LastError() const { return m_lastError; }
    TSocketSendFlags SendFlags() const;
    void SetSendFlags(TSocketSendFlags flags);

    // Published properties: the component's interface, whether or not this program reads them.
    // Every address the last look-up found, DnsResult first.
    const QStringList& DnsResultList() const { return m_dnsResultList; }
    // Bytes received (handed to the user, or thrown away for want of a handler) since the
    // last close.
    qint64 ReadCount() const { return m_readCount; }
    // Bytes waiting to be read.
    int RcvdCount() { return GetRcvdCount(); }
    // How a stream ends when it is closed: wsLingerOff an orderly close, wsLingerOn with
    // LingerTimeout 0 a reset, with seconds a close that waits that long for the peer to take
    // what is queued; wsLingerNoSet leaves the socket as it is. Set while a connection is open,
    // they apply to its close; after every close they are back to wsLingerOn and 0.
    TSocketLingerOnOff LingerOnOff() const { return m_lingerOnOff; }
    void SetLingerOnOff(TSocketLingerOnOff value);
    int LingerTimeout() const { return m_lingerTimeout; }
    // 0 to 65535 seconds; a value outside is taken as the nearest end.
    void SetLingerTimeout(int seconds);
    // Seconds FlushSendQueue may wait for the peer; 0 waits without limit.
    int FlushTimeout() const { return m_flushTimeout; }
    void SetFlushTimeout(int seconds) { m_flushTimeout = seconds; }
    // The send queue has been handed to the network completely.
    bool AllSent() const { return m_allSent; }
    // The handle the last Accept returned (-1 when it failed), for Dup.
    int AcceptedHandle() const { return m_acceptedHandle; }

    // Events (Sender, Error).
    TErrorEvent OnDataAvailable, OnDataSent, OnSessionClosed, OnSessionAvailable,
        OnSessionConnected, OnDnsLookupDone;
    TChangeState OnChangeState;
    TNotifyEvent OnLineTooLong, OnError;
    TBgExceptionEvent OnBgException;

    virtual void Connect();
    virtual void Close();
    virtual void CloseWithError(bool shutFirst, int error);
    virtual void Abort();
    virtual void FlushSendQueue();
    virtual void DrainUntilClosed();
    virtual void Listen();
    virtual int Accept();
    virtual int Receive(char* buffer, int length);
    virtual QByteArray ReceiveString();
    virtual int ReceiveFrom(char* buffer, int length, sockaddr_in& from);
    virtual int Send(const char* data, int length);
    virtual int SendTo(const sockaddr_in& to, const char* data, int length);
    int SendString(const QByteArray& text) { return Send(text.constData(), int(text.size())); }
    virtual void DnsLookup(const QString& hostName);
    virtual void ReverseLookup(const QString& dottedAddress);
    virtual void CancelLookup();
    virtual QString PeerAddress();
    virtual int GetPeerName(sockaddr_in& address);
    virtual QString LocalPortText();
    virtual int GetSockName(sockaddr_in& address);
    virtual void Dup(int handle);
    virtual void ShutDown(int how);
    virtual void PauseEvents();
    virtual void ResumeEvents();
    virtual int GetRcvdCount();

    void ReportError(const QString& text);
    // Hands an exception caught in an event to OnBgException; by default the socket is aborted.
    virtual void HandleBgException(const std::exception& e);

protected:
    // Sets one of the connection's properties, which may change only while closed.
    void AssignWhileClosed(const char* what, const QString& value, QString& field, bool& assigned,
                           bool& resolved);
    virtual void ResetToDefaults();
    virtual void BindLocal();
    virtual int SendRaw(const char* data, int length);
    virtual int RecvRaw(char* buffer, int length, int flags);
    virtual bool FireDataAvailable(int error);
    virtual void FireSessionAvailable(int error);
    virtual void FireSessionConnected(int error);
    virtual void FireSessionClosed(int error);
    virtual void FireDataSent(int error);
    virtual void FireChangeState(TSocketState oldState, TSocketState newState);
    virtual void FireDnsLookupDone(int error);
    virtual void FireError();
    void ReportSocketError(const QString& function);
    // Connect reaches this host and port instead of Addr and Port (a proxy in between);
    // empty texts connect straight to Addr and Port again.
    void SetConnectVia(const QString& host, const QString& port);

private:
    void SocketEvent(quint64 serial, int events, int error);
    void DispatchEvent(int events, int error);
    void ReadWaitingData(int error);
    void ChangeState(TSocketState newState);
    void QueueData(const char* data, int length);
    void TryToSend();
    void DeleteBufferedData();
    void SetLingerOption();
    void ResolveParts();
    void CloseDescriptor();
    void LookupFinished(int lookupId, int error, const QStringList& addresses);

    std::unique_ptr<SocketDispatcher> m_dispatcher;
    QString m_dnsResult;
    QStringList m_dnsResultList;
    int m_acceptedHandle = -1;
    std::deque<std::unique_ptr<TSocketBuffer>> m_queue;
    int m_bufSize = TSocketBuffer::DefaultSize;
    int m_sendFlags = 0;
    int m_lastError = 0;
    int m_lookupId = -1;
    int m_fd = -1;
    quint64 m_serial = 0;
    QString m_addr;
    bool m_addrAssigned = false, m_addrResolved = false;
    int m_protoNumber = 6;
    QString m_proto;
    bool m_protoAssigned = false, m_protoResolved = false;
    QString m_port, m_localPort;
    quint16 m_portNumber = 0, m_localPortNumber = 0;
    bool m_portAssigned = false, m_portResolved = false, m_localPortResolved = false;
    int m_socketType = 1; // 1 stream, 2 datagram
    TSocketLingerOnOff m_lingerOnOff = wsLingerOn;
    int m_lingerTimeout = 0;
    bool m_allSent = true;
    qint64 m_readCount = 0;
    int m_flushTimeout = 60;
    // Bytes taken off the socket by any layer: whether an event consumed anything.
    quint64 m_takenFromSocket = 0;
    quint64 m_sentCount = 0;
    bool m_paused = false;
    bool m_closeEventFired = false;
    // A stream's receive met the peer's end (or a reset): the close event follows the read.
    bool m_peerGone = false;
    int m_peerGoneError = 0;
    bool m_lastRecvFilled = false; // the last receive filled its buffer: more may wait
    bool m_destroying = false;
    TSocketState m_state = wsClosed;
    sockaddr_in m_peer{};
    QString m_viaHost, m_viaPort;
};
