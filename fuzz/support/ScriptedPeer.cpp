#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A client that has not connected by then never will: the target returned without connecting.
constexpr int kAcceptWaitMs = 5000;

} // namespace

ScriptedPeer::ScriptedPeer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort(); // no loopback interface: nothing here can run
    m_port = ntohs(address.sin_port);
}

ScriptedPeer::~ScriptedPeer() {
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

void ScriptedPeer::serve(QByteArray script) {
    if (m_thread.joinable())
        m_thread.join();
    m_received.clear();
    m_thread = std::thread(&ScriptedPeer::run, this, std::move(script));
}

QByteArray ScriptedPeer::finish() {
    if (m_thread.joinable())
        m_thread.join();
    return m_received;
}

void ScriptedPeer::run(QByteArray script) {
    pollfd waiting{m_listener, POLLIN, 0};
    if (::poll(&waiting, 1, kAcceptWaitMs) != 1)
        return;
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A client that stops reading and closes makes the send fail; the rest is not needed.
    const char* next = script.constData();
    qsizetype left = script.size();
    while (left > 0) {
        const ssize_t sent = ::send(fd, next, size_t(left), MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        next += sent;
        left -= sent;
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        m_received.append(buffer, got);
    }
    ::close(fd);
}
