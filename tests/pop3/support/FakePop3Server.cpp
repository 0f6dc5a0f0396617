/*
 * Accepts connections on a QTcpServer, greets each one with `greeting`, then answers every
 * complete command line the socket holds, in order. answer() first looks for a script keyed by the
 * whole line, then by the upper-cased command word, and otherwise serves the public `messages`
 * list as a one-mailbox POP3 server. Paced replies go out in slices from a timer owned by the
 * socket; all other replies are written at once. Every line is appended to `received`, and lines
 * answered in the same read pass are counted in `commandsAhead`.
 */
#include "FakePop3Server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

FakePop3Server::FakePop3Server(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakePop3Server::accept);
}

bool FakePop3Server::listen(const QString& address, quint16 port) {
    return m_server.listen(QHostAddress(address), port);
}

QString FakePop3Server::host() const {
    return m_server.serverAddress().toString();
}

quint16 FakePop3Server::port() const {
    return m_server.serverPort();
}

FakePop3Server::Message FakePop3Server::makeMessage(const QByteArray& uidl, int index,
                                                    int bodyLines) {
    QByteArray content = "From: sender" + QByteArray::number(index) +
                         "@example.org\r\nSubject: message " + QByteArray::number(index) +
                         "\r\nMessage-ID: <" + uidl + "@fake>\r\n\r\n";
    for (int i = 0; i < bodyLines; ++i)
        content +=
            "line " + QByteArray::number(i) + " of message " + QByteArray::number(index) + "\r\n";
    return {uidl, content};
}

void FakePop3Server::accept() {
    // nextPendingConnection returns null once the queue is empty, so one signal takes every
    // connection waiting.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(greeting.reply);
        if (greeting.closeAfter)
            socket->disconnectFromHost();
    }
}

void FakePop3Server::readFrom(QTcpSocket* socket) {
    // The replies of this pass are still in the socket's buffer: a second line came unanswered.
    bool first = true;
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine().trimmed();
        received.append(line);
        // Only lines after the first in a pass count: "USER a\r\nPASS b\r\n" arriving together
        // adds 1.
        if (!std::exchange(first, false))
            ++commandsAhead;
        Scripted action = answer(line);
        // A paced reply ends this pass.
        if (action.paceMs > 0)
            return sendPaced(socket, action);
        socket->write(action.reply);
        // After a close no further buffered line is answered.
        if (action.closeAfter) {
            socket->disconnectFromHost();
            return;
        }
    }
}

void FakePop3Server::sendPaced(QTcpSocket* socket, const Scripted& action) {
    socket->write(action.reply.left(action.burstBytes));
    // The timer belongs to the socket, so it stops when the client goes away.
    auto* timer = new QTimer(socket);
    // The lambda is not mutable, so the offset lives in a shared counter. For a 10-byte reply with
    // burstBytes 0 and paceBytes 4, the ticks send bytes 0-3, 4-7 and 8-9, and the timer stops
    // when the counter reaches 12.
    auto sent = std::make_shared<qsizetype>(action.burstBytes);
    // With the socket as context, the connection goes when the socket is deleted.
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, action] {
        socket->write(action.reply.mid(*sent, action.paceBytes));
        *sent += action.paceBytes;
        if (*sent >= action.reply.size()) {
            timer->stop();
            timer->deleteLater();
            if (action.closeAfter)
                socket->disconnectFromHost();
        }
    });
    timer->start(action.paceMs);
}

FakePop3Server::Scripted FakePop3Server::multiline(const QByteArray& first,
                                                   const QList<QByteArray>& lines) const {
    QByteArray reply = first + "\r\n";
    for (const QByteArray& line : lines)
        reply += (line.startsWith('.') ? "." : "") + line + "\r\n";
    return {reply + ".\r\n"};
}

FakePop3Server::Scripted FakePop3Server::answer(const QByteArray& line) {
    QByteArray word = line.split(' ').value(0).toUpper();
    // The exact line wins over the word: scripting "DELE 2" changes only that message, while
    // "DELE" covers every one.
    if (m_scripts.contains(line))
        return m_scripts.value(line);
    if (m_scripts.contains(word))
        return m_scripts.value(word);

    // A missing or non-numeric field gives 0, which message() rejects as out of range.
    auto argument = [&](int i) { return line.split(' ').value(i).toInt(); };
    auto message = [&](int number) -> const Message* {
        // Message numbers are 1-based: number 1 is messages[0].
        return number >= 1 && number <= messages.size() ? &messages[number - 1] : nullptr;
    };
    if (word == "USER" || word == "PASS" || word == "NOOP" || word == "DELE")
        return {"+OK\r\n"};
    if (word == "QUIT")
        return {"+OK bye\r\n", true};
    // Without offerPipelining, CAPA falls through to the unknown-command error.
    if (word == "CAPA" && offerPipelining)
        return multiline("+OK", {"TOP", "UIDL", "USER", "PIPELINING"});
    if (word == "STAT") {
        qint64 total = 0;
        for (const Message& m : std::as_const(messages))
            total += m.content.size();
        // Sizes are the content before stuffing: messages of 100 and 50 bytes give "+OK 2 150".
        return {"+OK " + QByteArray::number(messages.size()) + " " + QByteArray::number(total) +
                "\r\n"};
    }
    if (word == "LIST" || word == "UIDL") {
        QList<QByteArray> lines;
        for (int i = 0; i < messages.size(); ++i)
            lines.append(QByteArray::number(i + 1) + " " +
                         (word == "LIST" ? QByteArray::number(messages[i].content.size())
                                         : messages[i].uidl));
        return multiline("+OK", lines);
    }
    if (word == "RETR" || word == "TOP") {
        const Message* m = message(argument(1));
        if (!m)
            return {"-ERR no such message\r\n"};
        QByteArray content = m->content;
        // TOP keeps the header up to the CR LF of its last line and ignores any line-count
        // argument.
        if (word == "TOP")
            content = content.left(content.indexOf("\r\n\r\n") + 2);
        // Each line loses its CR and multiline() adds CR LF back. The empty piece after the final
        // CR LF is dropped so that no blank line precedes the terminator.
        QList<QByteArray> lines = content.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines)
            l.chop(l.endsWith('\r') ? 1 : 0);
        return multiline("+OK", lines);
    }
    return {"-ERR unknown command\r\n"};
}
