// A byte-level SMTP peer on 127.0.0.1 for what real servers will not do: each received line
// goes to a script that answers with raw bytes (or nothing); message data is collected whole.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <sys/socket.h>

class ScriptedPeer : public QObject {
public:
    // Answers a command line (without CR LF); an empty answer sends nothing.
    using Script = std::function<QByteArray(ScriptedPeer&, const QByteArray& line)>;

    explicit ScriptedPeer(QByteArray greeting = "220 peer ready\r\n", Script script = Standard,
                          const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0)
        : m_greeting(std::move(greeting)), m_script(std::move(script)) {
        m_server.listen(address, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                m_client = s;
                if (readPerTick >= 0) {
                    // Qt holds no more than a tick's worth; the rest waits in small kernel
                    // buffers, so the sender sees the pace.
                    s->setReadBufferSize(ThrottleBuffer);
                    auto* tick = new QTimer(s);
                    QObject::connect(tick, &QTimer::timeout, this, [this, s] { Read(s); });
                    tick->start(50);
                } else {
                    QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
                }
                QObject::connect(s, &QTcpSocket::disconnected, this, [this] { ++closedByClient; });
                if (!m_greeting.isEmpty())
                    s->write(m_greeting);
            }
        });
    }

    quint16 Port() const { return m_server.serverPort(); }
    QTcpServer* Server() { return &m_server; }

    // Reads at most bytes of each later connection every 50 ms, from small socket buffers.
    void Throttle(int bytes) {
        readPerTick = bytes;
        const int size = ThrottleBuffer;
        ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    QTcpSocket* Client() const { return m_client; }

    // The usual answers: 250 to everything, 354 to DATA, 221 and close to QUIT.
    static QByteArray Standard(ScriptedPeer& peer, const QByteArray& line) {
        if (line == "DATA")
            return "354 go ahead\r\n";
        if (line == "QUIT") {
            peer.CloseSoon();
            return "221 bye\r\n";
        }
        return "250 ok\r\n";
    }

    // Closes the connection whose line is being answered, once the answer is on its way (the
    // close waits for what is still to be written).
    void CloseSoon() {
        QPointer<QTcpSocket> s = m_current;
        QTimer::singleShot(0, this, [s] {
            if (s)
                s->disconnectFromHost();
        });
    }

    static constexpr int ThrottleBuffer = 16 * 1024;
    int readPerTick = -1; // -1: everything as it comes; else per tick (0 stops reading)
    QList<QByteArray> commands;
    QByteArray data; // message bytes between DATA and the final ".", CR LF kept
    int connections = 0;
    int closedByClient = 0;

private:
    // Each connection keeps its own partial line and DATA state.
    struct Connection {
        QByteArray pending;
        bool inData = false;
    };

    void Read(QTcpSocket* s) {
        m_current = s;
        Connection& c = m_connections[s];
        c.pending += readPerTick >= 0 ? s->read(readPerTick) : s->readAll();
        for (qsizetype end; (end = c.pending.indexOf("\r\n")) >= 0;) {
            const QByteArray line = c.pending.left(end);
            c.pending.remove(0, end + 2);
            if (c.inData) {
                if (line == ".") {
                    c.inData = false;
                    commands << ".";
                    s->write(m_script(*this, "."));
                } else {
                    data += line + "\r\n";
                }
                continue;
            }
            commands << line;
            const QByteArray answer = m_script(*this, line);
            if (line == "DATA" && answer.startsWith("354"))
                c.inData = true;
            if (!answer.isEmpty())
                s->write(answer);
        }
    }

    QTcpServer m_server;
    QByteArray m_greeting;
    Script m_script;
    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_current;
    QHash<QTcpSocket*, Connection> m_connections;
};
