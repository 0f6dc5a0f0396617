// The wait helpers that every event-driven test relies on: RunUntilIdle must not return while
// anything already on its way is still to be handled, and must report a loop that never
// settles; WaitUntil must see a state that changes without an event.
#include "Wait.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

TEST(Waits, RunUntilIdleHandlesEverythingAlreadyOnItsWay) {
    int chain = 0; // zero-interval timers that each start the next
    std::function<void()> step = [&] {
        if (++chain < 50)
            QTimer::singleShot(0, step);
    };
    QTimer::singleShot(0, step);
    bool queued = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queued = true; }, Qt::QueuedConnection);
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&receiver, &QUdpSocket::readyRead, [&] {
        while (receiver.hasPendingDatagrams()) {
            receiver.receiveDatagram();
            ++datagrams;
        }
    });
    QUdpSocket().writeDatagram("x", QHostAddress::LocalHost, receiver.localPort());

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(chain, 50);
    EXPECT_TRUE(queued);
    EXPECT_EQ(datagrams, 1);
}

TEST(Waits, RunUntilIdleReportsALoopThatNeverSettles) {
    QTimer busy;
    busy.start(0);
    EXPECT_FALSE(RunUntilIdle(200));
}

TEST(Waits, WaitUntilSeesAStateThatChangesWithoutAnEvent) {
    std::atomic<bool> flag = false;
    std::unique_ptr<QThread> writer(QThread::create([&] { flag = true; }));
    writer->start();
    EXPECT_TRUE(WaitUntil([&] { return flag.load(); }));
    writer->wait();
    EXPECT_FALSE(WaitUntil([] { return false; }, 50)); // the time-out bounds a failing wait
}
