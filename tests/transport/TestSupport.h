// Event-loop helpers shared by the transport tests.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace TransportTest {

// Runs the event loop until pred holds or ms pass; returns pred's last value.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(200);
    }
    return true;
}

// Runs the event loop for ms.
inline void Spin(int ms) {
    WaitUntil([] { return false; }, ms);
}

} // namespace TransportTest
