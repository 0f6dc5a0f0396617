// A scripted WHOIS server on a loopback address: it reads the question line, then sends its
// answer and closes, sends it and keeps the connection open, sends it and resets the connection,
// or stays silent. It keeps every question it was asked and counts the connections made to it.
#pragma once

#include <QByteArrayList>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

class WhoisPeer : public QObject {
public:
    // 127.0.0.61 and 127.0.0.62 are this folder's; no other test uses them.
    explicit WhoisPeer(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.61"))) {
        m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_pending += socket->readAll();
                    if (!m_pending.contains("\r\n"))
                        return;
                    questions << m_pending;
                    m_pending.clear();
                    if (silent)
                        return;
                    socket->write(answer);
                    if (resetAfterAnswer) {
                        // Closed with a linger of 0 s: the connection ends with a reset.
                        socket->waitForBytesWritten(5000);
                        const linger now{1, 0};
                        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                                     sizeof now);
                        socket->abort();
                    } else if (!keepOpen) {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    QString host() const { return m_server.serverAddress().toString(); }
    quint16 port() const { return m_server.serverPort(); }

    QByteArray answer;
    bool silent = false;
    bool keepOpen = false;         // answers, then never closes
    bool resetAfterAnswer = false; // answers, then resets the connection
    QByteArrayList questions;
    int connections = 0;

private:
    QTcpServer m_server;
    QByteArray m_pending;
};
