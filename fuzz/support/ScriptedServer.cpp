#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A client that has not connected by then never will: the target returned without connecting.
constexpr int kAcceptWaitMs = 5000;
// A client silent this long waits for more of the reply it has.
constexpr int kSilenceMs = 10;

bool SendAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t sent = ::send(fd, next, size_t(left), MSG_NOSIGNAL);
        if (sent <= 0)
            return false; // the client stopped reading and closed
        next += sent;
        left -= sent;
    }
    return true;
}

} // namespace

ScriptedServer::ScriptedServer() {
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

ScriptedServer::~ScriptedServer() {
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

void ScriptedServer::serve(QList<QByteArray> replies, Answers answers) {
    if (m_thread.joinable())
        m_thread.join();
    m_received.clear();
    m_thread = std::thread(&ScriptedServer::run, this, std::move(replies), std::move(answers));
}

QByteArray ScriptedServer::finish() {
    if (m_thread.joinable())
        m_thread.join();
    return m_received;
}

void ScriptedServer::run(QList<QByteArray> replies, Answers answers) {
    pollfd waiting{m_listener, POLLIN, 0};
    if (::poll(&waiting, 1, kAcceptWaitMs) != 1)
        return;
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    qsizetype next = 0;      // the reply to send next
    qsizetype lineStart = 0; // where the client's unfinished line starts in m_received
    bool writing = true;
    auto sendNext = [&] {
        if (writing && !SendAll(fd, replies[next]))
            writing = false;
        ++next;
    };
    if (!replies.isEmpty())
        sendNext();
    for (;;) {
        if (next == replies.size() && writing) {
            ::shutdown(fd, SHUT_WR);
            writing = false;
        }
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, writing ? kSilenceMs : -1) == 0) {
            // The rest goes at once, so a script of many stalls costs one wait, not one each.
            while (next < replies.size())
                sendNext();
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        m_received.append(buffer, got);
        for (qsizetype end; (end = m_received.indexOf("\r\n", lineStart)) >= 0;) {
            const QByteArrayView line =
                QByteArrayView(m_received).sliced(lineStart, end - lineStart);
            lineStart = end + 2;
            if (answers && answers(line) && next < replies.size())
                sendNext();
        }
    }
    ::close(fd);
}
