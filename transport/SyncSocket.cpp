#include "SyncSocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

int TCustomSyncSocket::WaitForFlag(const bool& flag) {
    if (flag)
        return 0;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return WaitFailed;
    QEventLoop loop;
    bool ended = false;
    // The deadline and the program's end wake the loop; every other event is handled as usual.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { ended = true; });
    const auto quitting =
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, [&] { ended = true; });
    if (m_timeout > 0)
        deadline.start(m_timeout);
    while (!flag && !ended && !QCoreApplication::closingDown())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(quitting);
    return flag ? 0 : WaitFailed;
}

int TCustomSyncSocket::RunAndWait(bool& flag, const std::function<void()>& operation) {
    flag = false;
    if (operation)
        operation();
    return WaitForFlag(flag);
}
