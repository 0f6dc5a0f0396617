// A peer on the loopback interface that plays a server from a script: it accepts one connection,
// sends the script's bytes at once, ends its side of the stream and keeps what the client sends
// until the client closes. Fuzz targets use it to give a client a server made of fuzz input.
#pragma once

#include <QByteArray>

#include <thread>

class ScriptedPeer {
public:
    ScriptedPeer(); // listens on 127.0.0.1 at a port of the system's choice
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    quint16 port() const { return m_port; }

    // Serves the next connection with these bytes, on a thread of its own.
    void serve(QByteArray script);
    // Waits for that connection to end (or for none to come) and returns what the client sent.
    QByteArray finish();

private:
    void run(QByteArray script);

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    QByteArray m_received;
};
