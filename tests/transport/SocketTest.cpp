// The asynchronous socket against in-process peers: the error table, misuse reports, the
// one-shot events and their order, stale events of a closed connection.
#include "AsyncSocket.h"
#include "SocketBuffer.h"
#include "TestSupport.h"
#include "WinsockErrors.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <gtest/gtest.h>

using TransportTest::Spin;
using TransportTest::WaitUntil;

TEST(TransportSocket, ErrorTableAndErrnoMapping) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "No Error"},
                 {10004, "Interrupted system call"},
                 {10054, "Connection reset by peer"},
                 {10060, "Connection timed out"},
                 {10061, "Connection refused"},
                 {11004, "No Data"},
                 {12345, "Not a WinSock error"},
                 {-1, "Not a WinSock error"}};
    for (const auto& c : cases)
        EXPECT_EQ(Winsock::WinsockErrorText(c.code), QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(Winsock::FromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(Winsock::FromErrno(ECONNRESET), 10054);
    EXPECT_EQ(Winsock::FromErrno(EPIPE), 10054);
    EXPECT_EQ(Winsock::FromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(Winsock::FromErrno(EAGAIN), 10035);
}

TEST(TransportSocket, BufferBlocksHoldTheirCapacity) {
    TSocketBuffer block(0);
    EXPECT_EQ(block.BufSize(), 1514);
    std::string payload(3000, 'x');
    EXPECT_EQ(block.Write(payload.data(), 3000), 1514);
    EXPECT_EQ(block.Write(payload.data(), 1), 0);
    const char* data = nullptr;
    block.Remove(14);
    EXPECT_EQ(block.Peek(data), 1500);
    block.Remove(5000);
    EXPECT_EQ(block.WrCount(), 0); // an emptied block is reused
    EXPECT_EQ(block.RdCount(), 0);
}

TEST(TransportSocket, MisuseIsReported) {
    TAsyncSocket s;
    try {
        s.Send("x", 1);
        FAIL() << "Send while closed must raise";
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error 10057 in function Send\r\nSocket is not connected"));
    }
    int errors = 0;
    s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
    EXPECT_EQ(s.Send("x", 1), -1);
    EXPECT_EQ(s.LastError(), 10057);
    EXPECT_EQ(errors, 1);
    s.OnError = nullptr;
    s.SetAddr(QStringLiteral("127.0.0.1"));
    EXPECT_THROW(s.Connect(), ESocketException); // no port
    try {
        s.Connect();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connect: No Port Specified"));
    }
    EXPECT_THROW(SocketResolveHost(QStringLiteral("1.2.3")), ESocketException);
    EXPECT_EQ(SocketResolvePort(QStringLiteral("smtp"), QStringLiteral("tcp")), 25);
    EXPECT_EQ(SocketResolvePort(QStringLiteral(" 2525x"), QStringLiteral("tcp")), 2525);
}

TEST(TransportSocket, DottedLookupAnswersBeforeReturning) {
    TAsyncSocket s;
    int done = -1;
    s.OnDnsLookupDone = [&](TCustomAsyncSocket*, int error) { done = error; };
    s.DnsLookup(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(s.DnsResult(), QStringLiteral("10.1.2.3"));
}

class EchoPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { peer = server.nextPendingConnection(); });
    }
    void ConnectClient(TAsyncSocket& s) {
        s.SetAddr(QStringLiteral("127.0.0.1"));
        s.SetPort(QString::number(server.serverPort()));
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsConnected && peer; }));
    }
    QTcpServer server;
    QTcpSocket* peer = nullptr;
};

TEST_F(EchoPeer, ConnectSendReceiveAndPeerClose) {
    TAsyncSocket s;
    std::vector<int> connected, closed;
    bool insideSend = false;
    int sentEvents = 0;
    QByteArray received;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    s.OnDataSent = [&](TCustomAsyncSocket*, int) {
        EXPECT_FALSE(insideSend);
        ++sentEvents;
    };
    s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { received += so->ReceiveString(); };
    s.OnSessionClosed = [&](TCustomAsyncSocket*, int e) { closed.push_back(e); };
    ConnectClient(s);
    EXPECT_EQ(connected, std::vector<int>{0});
    insideSend = true;
    QByteArray big(100000, 'a');
    EXPECT_EQ(s.SendString(big), 100000);
    insideSend = false;
    QByteArray atPeer;
    ASSERT_TRUE(WaitUntil([&] {
        atPeer += peer->readAll();
        return atPeer.size() == big.size();
    }));
    ASSERT_TRUE(WaitUntil([&] { return sentEvents == 1; }));
    peer->write("hello\r\n");
    peer->flush();
    ASSERT_TRUE(WaitUntil([&] { return received == "hello\r\n"; }));
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return s.State() == wsClosed; }));
    Spin(50);
    EXPECT_EQ(closed, std::vector<int>{0});
    s.Close(); // closing twice does nothing
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(EchoPeer, AHandlerThatReadsNothingDoesNotSpin) {
    TAsyncSocket s;
    int calls = 0;
    s.OnDataAvailable = [&](TCustomAsyncSocket*, int) { ++calls; };
    ConnectClient(s);
    peer->write("data that nobody reads");
    peer->flush();
    ASSERT_TRUE(WaitUntil([&] { return calls > 0; }));
    Spin(200);
    EXPECT_EQ(calls, 1);
    char buf[4];
    EXPECT_EQ(s.Receive(buf, 4), 4); // the next receive re-arms the event
    ASSERT_TRUE(WaitUntil([&] { return calls == 2; }));
}

TEST_F(EchoPeer, EventsOfAClosedConnectionAreDropped) {
    TAsyncSocket s;
    int sentEvents = 0, closedEvents = 0;
    s.OnDataSent = [&](TCustomAsyncSocket*, int) { ++sentEvents; };
    s.OnSessionClosed = [&](TCustomAsyncSocket*, int) { ++closedEvents; };
    ConnectClient(s);
    s.SendString("x"); // posts its write event
    s.Close();
    Spin(100);
    EXPECT_EQ(sentEvents, 0);
    EXPECT_EQ(closedEvents, 1);
}

TEST_F(EchoPeer, AnExceptionInAHandlerGoesToTheBackgroundHandler) {
    TAsyncSocket s;
    QString seen;
    s.OnDataAvailable = [&](TCustomAsyncSocket*, int) { throw ESocketException("boom"); };
    s.OnBgException = [&](TCustomAsyncSocket*, const std::exception& e, bool& canClose) {
        seen = QString::fromUtf8(e.what());
        EXPECT_TRUE(canClose);
    };
    ConnectClient(s);
    peer->write("x");
    peer->flush();
    ASSERT_TRUE(WaitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QStringLiteral("boom"));
    EXPECT_EQ(s.State(), wsClosed); // aborted by default
}

TEST(TransportSocket, RefusedConnectionReportsAndCloses) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    TAsyncSocket s;
    std::vector<int> connected;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    s.SetAddr(QStringLiteral("127.0.0.1"));
    s.SetPort(QString::number(port));
    s.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !connected.empty(); }));
    EXPECT_EQ(connected, std::vector<int>{10061});
    EXPECT_EQ(s.State(), wsClosed);
}

TEST_F(EchoPeer, AddrChangesOnlyWhileClosed) {
    TAsyncSocket s;
    ConnectClient(s);
    s.SetAddr(QStringLiteral("127.0.0.1")); // the same value: silent
    try {
        s.SetAddr(QStringLiteral("127.0.0.2"));
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot change Addr if not closed"));
    }
}
