// A scripted POP3 server for tests: it serves a small mailbox on a loopback address and lets
// a test replace the reply to any command, close the connection or stay silent.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class FakePop3Server : public QObject {
    Q_OBJECT
public:
    struct Message {
        QByteArray uidl;
        QByteArray content; // CR LF line ends, as sent by RETR (before dot-stuffing)
    };
    // What the server does with one command: send `reply` as it stands (CR LF included), then
    // close the connection when `closeAfter`. An empty reply that keeps the connection is
    // silence: the client waits. With paceMs above 0 the reply goes out slowly: its first
    // burstBytes at once, then paceBytes every paceMs.
    struct Scripted {
        QByteArray reply;
        bool closeAfter = false;
        int paceMs = 0;
        qsizetype paceBytes = 1;
        qsizetype burstBytes = 0;
    };

    explicit FakePop3Server(QObject* parent = nullptr);

    bool listen(const QString& address, quint16 port = 0);
    QString host() const;
    quint16 port() const;

    QList<Message> messages;
    Scripted greeting{"+OK fake POP3 ready\r\n"};
    // Replaces the reply to an exact command line ("DELE 2") or to a command word ("QUIT").
    void script(const QByteArray& command, Scripted action) { m_scripts.insert(command, action); }
    void unscript(const QByteArray& command) { m_scripts.remove(command); }

    // Lists PIPELINING in its answer to CAPA (unless CAPA is scripted); otherwise CAPA is an
    // unknown command.
    bool offerPipelining = false;

    // Every command line received, in order, over all connections.
    QList<QByteArray> received;
    int connections = 0;
    // Commands that arrived before the reply to the command before them had been sent: a
    // client that waits for each reply sends none.
    int commandsAhead = 0;

    static Message makeMessage(const QByteArray& uidl, int index, int bodyLines = 3);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void sendPaced(QTcpSocket* socket, const Scripted& action);
    Scripted answer(const QByteArray& line);
    Scripted multiline(const QByteArray& first, const QList<QByteArray>& lines) const;

    QTcpServer m_server;
    QHash<QByteArray, Scripted> m_scripts;
};
