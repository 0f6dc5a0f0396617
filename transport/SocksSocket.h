// The socket's SOCKS layer: with a SOCKS server set, Connect reaches the target through a
// SOCKS 4, 4A or 5 proxy (RFC 1928, user code and password by RFC 1929) and the user sees
// OnSessionConnected only once the proxy has connected the target. Without a server it is the
// plain socket.
#pragma once

#include "CustomAsyncSocket.h"

#include <QByteArray>

enum TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };

class TCustomSocksSocket : public TCustomAsyncSocket {
    Q_OBJECT
public:
    // AuthState: 0 starting, 1 succeeded, 2 failed, 3 not required.
    using TSocksAuthStateEvent = std::function<void(TCustomAsyncSocket*, int authState)>;
    using TSocksErrorEvent = std::function<void(TCustomAsyncSocket*, int error, const QString&)>;

    using TCustomAsyncSocket::TCustomAsyncSocket;

    // The SOCKS properties change only while the socket is closed. Each getter is published,
    // part of the component's interface whether or not this program reads it.
    QString SocksServer() const { return m_socksServer; }
    virtual void SetSocksServer(const QString& value);
    QString SocksPort() const { return m_socksPort; }
    virtual void SetSocksPort(const QString& value);
    QString SocksLevel() const { return m_socksLevel; }
    void SetSocksLevel(const QString& value);
    QString SocksUsercode() const { return m_socksUsercode; }
    void SetSocksUsercode(const QString& value) { m_socksUsercode = value; }
    QString SocksPassword() const { return m_socksPassword; }
    void SetSocksPassword(const QString& value) { m_socksPassword = value; }
    TSocksAuthentication SocksAuthentication() const { return m_socksAuthentication; }
    void SetSocksAuthentication(TSocksAuthentication value) { m_socksAuthentication = value; }
    // Where the proxy's connect reply says the connection is bound.
    QString BoundAddr() const { return m_boundAddr; }
    QString BoundPort() const { return m_boundPort; }

    TErrorEvent OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    TSocksAuthStateEvent OnSocksAuthState;

    void Connect() override;
    void Listen() override;
    int GetRcvdCount() override;

protected:
    // 0 none, 1 waiting for the method reply, 2 for the authentication reply, 3 for the
    // connect reply.
    enum SocksStep { SocksIdle = 0, SocksMethod = 1, SocksAuth = 2, SocksReply = 3 };
    bool SocksNegotiating() const { return m_socksStep != SocksIdle; }

    virtual void FireSocksConnected(int error);
    virtual void FireSocksError(int error, const QString& message);
    void ResetToDefaults() override;
    bool FireDataAvailable(int error) override;
    void FireSessionConnected(int error) override;
    void FireSessionClosed(int error) override;
    void FireDataSent(int error) override;
    int RecvRaw(char* buffer, int length, int flags) override;

private:
    void ReadSocksReply(int error);
    void SendAuthRequest();
    void SendConnectRequest();
    void FireAuthState(int state);
    void DeliverLeftover();
    bool SocksLevelIs5() const { return m_socksLevel == QLatin1String("5"); }

    QString m_socksServer, m_socksPort;
    QString m_socksLevel = QStringLiteral("5");
    QString m_socksUsercode, m_socksPassword;
    TSocksAuthentication m_socksAuthentication = socksNoAuthentication;
    SocksStep m_socksStep = SocksIdle;
    bool m_awaitingProxyConnect = false; // the TCP connect to the proxy is under way
    int m_requestedMethod = 0;
    quint16 m_targetPort = 0;
    QByteArray m_reply;    // the SOCKS reply collected so far
    QByteArray m_leftover; // connection bytes that came with the connect reply
    QString m_boundAddr, m_boundPort;
};
