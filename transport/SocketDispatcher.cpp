#include "SocketDispatcher.h"

#include "WinsockErrors.h"

#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>

SocketDispatcher::SocketDispatcher(DeliverFn deliver, QObject* parent)
    : QObject(parent), m_deliver(std::move(deliver)) {}

SocketDispatcher::~SocketDispatcher() {
    Detach();
}

void SocketDispatcher::Attach(int fd, quint64 serial, Mode mode) {
    Detach();
    m_fd = fd;
    m_serial = serial;
    m_mode = mode;
    // Made without a descriptor and given it afterwards, a notifier starts switched off: it
    // is registered with the event loop only once armed, which spares every connection a
    // register-unregister round trip per notifier (each one wakes the loop).
    m_read = new QSocketNotifier(QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(QSocketNotifier::Write, this);
    m_read->setSocket(fd);
    m_write->setSocket(fd);
    connect(m_read, &QSocketNotifier::activated, this, &SocketDispatcher::OnReadable);
    connect(m_write, &QSocketNotifier::activated, this, &SocketDispatcher::OnWritable);
}

void SocketDispatcher::Detach() {
    // A notifier whose signal is running is freed later; the others at once.
    for (QSocketNotifier* n : {m_read, m_write}) {
        if (!n)
            continue;
        n->setEnabled(false);
        n->disconnect(this);
        if (n == m_firing)
            n->deleteLater();
        else
            delete n;
    }
    m_read = m_write = nullptr;
    m_fd = -1;
}

void SocketDispatcher::ArmRead(bool on) {
    if (m_read && m_read->isEnabled() != on)
        m_read->setEnabled(on);
}

void SocketDispatcher::ArmWrite(bool on) {
    if (m_write && m_write->isEnabled() != on)
        m_write->setEnabled(on);
}

void SocketDispatcher::Post(int events, int error) {
    const quint64 serial = m_serial;
    QMetaObject::invokeMethod(
        this, [this, serial, events, error] { m_deliver(serial, events, error); },
        Qt::QueuedConnection);
}

void SocketDispatcher::OnReadable() {
    switch (m_mode) {
    case Mode::Listening:
        ArmRead(false); // until the next accept
        Deliver(m_read, SocketEvents::Accept, 0);
        return;
    case Mode::Datagram:
        Deliver(m_read, SocketEvents::Read, 0);
        return;
    case Mode::Connecting:
        return;
    case Mode::Stream:
        break;
    }
    // A stream says "readable" for data, for the peer's end and for a reset alike.
    char probe;
    const ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        Deliver(m_read, SocketEvents::Read, 0);
    } else if (n == 0) {
        Deliver(m_read, SocketEvents::Close, 0);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        // Nothing after all: the notifier stays as it is.
    } else {
        Deliver(m_read, SocketEvents::Close, Winsock::FromErrno(errno));
    }
}

void SocketDispatcher::OnWritable() {
    ArmWrite(false);
    if (m_mode == Mode::Connecting) {
        int err = 0;
        socklen_t len = sizeof(err);
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err == 0)
            m_mode = Mode::Stream;
        Deliver(m_write, SocketEvents::Connect, Winsock::FromErrno(err));
        return;
    }
    Deliver(m_write, SocketEvents::Write, 0);
}

void SocketDispatcher::Deliver(QSocketNotifier* firing, int events, int error) {
    QPointer<SocketDispatcher> alive(this);
    m_firing = firing;
    m_deliver(m_serial, events, error);
    if (alive)
        m_firing = nullptr;
}
