// A peer on the loopback interface that plays a server from a script: it accepts one connection,
// sends the script's first reply at once and each later one when the client has sent a line the
// target says is answered. When the client stays silent for a moment instead (it waits for more
// of a reply), the rest of the script goes at once. After the last reply it ends its side of the
// stream and keeps what the client sends until the client closes. Fuzz targets use it to give a
// client a server made of fuzz input.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <thread>

class ScriptedServer {
public:
    // Whether a line the client sent (without its CR LF) gets the next reply.
    using Answers = std::function<bool(QByteArrayView line)>;

    ScriptedServer(); // listens on 127.0.0.1 at a port of the system's choice
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    quint16 port() const { return m_port; }

    // Serves the next connection with these replies, on a thread of its own.
    void serve(QList<QByteArray> replies, Answers answers = {});
    // Waits for that connection to end (or for none to come) and returns what the client sent.
    // The client must have closed, or be about to.
    QByteArray finish();

private:
    void run(QList<QByteArray> replies, Answers answers);

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    QByteArray m_received;
};
