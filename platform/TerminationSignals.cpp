#include "TerminationSignals.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler's end of the pair; a plain int, which a handler may read.
volatile sig_atomic_t g_writeFd = -1;
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void HandOver(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: when the pair is full, signals are already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::send(g_writeFd, &number, 1, MSG_NOSIGNAL);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    Q_ASSERT(g_writeFd == -1);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0) {
        // No pair, no hand-over: the signals keep their default.
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    g_writeFd = m_fds[0];
    struct sigaction action {};
    action.sa_handler = HandOver;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals() {
    if (m_fds[0] < 0)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void TerminationSignals::watch() {
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void TerminationSignals::readSignals() {
    // Everything waiting is read before anyone hears of it: a receiver may run an event loop of
    // its own (a message box at the close), which must not find these bytes again.
    QByteArray numbers;
    char chunk[64];
    for (;;) {
        const ssize_t n = ::recv(m_fds[1], chunk, sizeof chunk, 0);
        if (n > 0)
            numbers.append(chunk, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    for (const char number : numbers)
        Q_EMIT received(static_cast<unsigned char>(number));
}
