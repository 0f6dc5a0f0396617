#include "SyncSocket.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

int TCustomSyncSocket::WaitForFlag(const bool& flag) {
    if (flag)
        return 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || QCoreApplication::closingDown() || !dispatcher)
        return WaitFailed;
    // A loop run by exec() is one the program's quitting ends (as it ends every loop of the
    // thread), also when it quits before the wait begins; a loop of processEvents() calls is not.
    QEventLoop loop;
    // A handler sets the flag: it is looked at each time the loop has handled what was waiting.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (flag)
            loop.exit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.exit(); });
    if (m_timeout > 0)
        deadline.start(m_timeout);
    loop.exec();
    return flag ? 0 : WaitFailed;
}

int TCustomSyncSocket::RunAndWait(bool& flag, const std::function<void()>& operation) {
    flag = false;
    if (operation)
        operation();
    return WaitForFlag(flag);
}
