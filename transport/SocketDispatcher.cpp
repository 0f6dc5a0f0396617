#include "SocketDispatcher.h"

#include "DeferredCalls.h"
#include "WinsockErrors.h"

#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>

SocketDispatcher::SocketDispatcher(DeliverFn deliver, QObject* parent)
    : QObject(parent), m_deliver(std::move(deliver)) {}

SocketDispatcher::~SocketDispatcher() {
    Detach();
    // A notifier whose signal is running is freed once it has returned.
    if (m_firing) {
        m_firing->setParent(nullptr);
        m_firing->deleteLater();
    }
}

void SocketDispatcher::Attach(int fd, quint64 serial, Mode mode) {
    Detach();
    m_fd = fd;
    m_serial = serial;
    m_mode = mode;
    // The two notifiers are made once and handed each new descriptor switched off: a notifier
    // is registered with the event loop only while armed, and every registration, removal or
    // deferred deletion wakes the loop once.
    if (!m_read) {
        m_read = new QSocketNotifier(QSocketNotifier::Read, this);
        m_write = new QSocketNotifier(QSocketNotifier::Write, this);
        connect(m_read, &QSocketNotifier::activated, this, &SocketDispatcher::OnReadable);
        connect(m_write, &QSocketNotifier::activated, this, &SocketDispatcher::OnWritable);
    }
    m_read->setSocket(fd); // which also switches it off
    m_write->setSocket(fd);
}

void SocketDispatcher::Detach() {
    // Switched off at once (the descriptor is about to be closed) and kept for the next one.
    for (QSocketNotifier* n : {m_read, m_write})
        if (n && n->isEnabled())
            n->setEnabled(false);
    m_fd = -1;
}

void SocketDispatcher::ArmRead(bool on) {
    if (m_fd >= 0 && m_read && m_read->isEnabled() != on)
        m_read->setEnabled(on);
}

void SocketDispatcher::ArmWrite(bool on) {
    if (m_fd >= 0 && m_write && m_write->isEnabled() != on)
        m_write->setEnabled(on);
}

void SocketDispatcher::Post(int events, int error) {
    const quint64 serial = m_serial;
    DeferredCalls::Post(this, [this, serial, events, error] { m_deliver(serial, events, error); });
}

void SocketDispatcher::OnReadable() {
    switch (m_mode) {
    case Mode::Listening:
        ArmRead(false); // until the next accept
        Deliver(m_read, SocketEvents::Accept, 0);
        return;
    case Mode::Connecting:
        return;
    case Mode::Datagram:
    case Mode::Stream:
        // A stream says "readable" for data, for the peer's end and for a reset alike; the
        // socket tells them apart by what its receive returns.
        Deliver(m_read, SocketEvents::Read, 0);
        return;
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
    // What the event left for later runs now, before the loop polls again: the next SMTP
    // command goes out in the same pass that read the reply to the last. The firing notifier
    // stays marked meanwhile, so that nothing frees it under its own signal.
    DeferredCalls::Drain();
    if (alive)
        m_firing = nullptr;
}
