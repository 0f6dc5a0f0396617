// Turns the readiness of one non-blocking descriptor into the one-shot socket events the
// transport's components expect (connect, read, write, accept, close).
//
// A notifier fires for as long as its condition holds. So that none spins, the owner switches
// read notification off after a pass that read nothing, until its next receive; accept waits
// for the next accept; write notification is on only while connecting or while queued bytes
// wait.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace SocketEvents {
inline constexpr int Read = 1;
inline constexpr int Write = 2;
inline constexpr int Accept = 8;
inline constexpr int Connect = 16;
inline constexpr int Close = 32;
} // namespace SocketEvents

class SocketDispatcher : public QObject {
    Q_OBJECT
public:
    enum class Mode { Stream, Connecting, Datagram, Listening };
    // Receives (serial, event bits, Windows Sockets error) for the attached descriptor.
    using DeliverFn = std::function<void(quint64, int, int)>;

    explicit SocketDispatcher(DeliverFn deliver, QObject* parent = nullptr);
    ~SocketDispatcher() override;

    void Attach(int fd, quint64 serial, Mode mode);
    void Detach();
    void ArmRead(bool on);
    void ArmWrite(bool on);
    // Queues an event for the current connection, delivered later from the event loop.
    void Post(int events, int error);

private:
    void OnReadable();
    void OnWritable();
    void Deliver(QSocketNotifier* firing, int events, int error);

    DeliverFn m_deliver;
    QSocketNotifier* m_firing = nullptr; // the notifier whose signal is being handled
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    int m_fd = -1;
    quint64 m_serial = 0;
    Mode m_mode = Mode::Stream;
};
