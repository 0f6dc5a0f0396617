// The asynchronous socket against in-process peers: the error table, misuse reports, the
// one-shot events and their order, stale events of a closed connection, and the calls it
// leaves for later.
#include "AsyncSocket.h"
#include "DeferredCalls.h"
#include "SocketBuffer.h"
#include "Wait.h"
#include "WinsockErrors.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

// Each row pairs a code with the exact text WinsockErrorText must give; codes outside the table,
// negatives included, all fall back to one shared text.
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
    // Several errno values can fold onto one code: ECONNRESET and EPIPE both become 10054, so
    // callers see a single code for both.
    EXPECT_EQ(Winsock::FromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(Winsock::FromErrno(ECONNRESET), 10054);
    EXPECT_EQ(Winsock::FromErrno(EPIPE), 10054);
    EXPECT_EQ(Winsock::FromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(Winsock::FromErrno(EAGAIN), 10035);
}

TEST(TransportSocket, BufferBlocksHoldTheirCapacity) {
    // A block built with 0 still gets a capacity of 1514 bytes, so the argument does not set the
    // size here.
    TSocketBuffer block(0);
    EXPECT_EQ(block.BufSize(), 1514);
    std::string payload(3000, 'x');
    // Write stores at most the free space and returns what it took: 3000 bytes offered give 1514,
    // and once full a further byte gives 0.
    EXPECT_EQ(block.Write(payload.data(), 3000), 1514);
    EXPECT_EQ(block.Write(payload.data(), 1), 0);
    const char* data = nullptr;
    // Remove takes from the read side: after 14 of 1514 are removed, Peek reports the 1500 left,
    // and removing more than is held (5000) empties the block without failing.
    block.Remove(14);
    EXPECT_EQ(block.Peek(data), 1500);
    block.Remove(5000);
    EXPECT_EQ(block.WrCount(), 0); // an emptied block is reused
    EXPECT_EQ(block.RdCount(), 0);
}

TEST(TransportSocket, MisuseIsReported) {
    TAsyncSocket s;
    try {
        // With no OnError handler, a failure is thrown as ESocketException, whose message joins
        // the code, the function name and the code's text.
        s.Send("x", 1);
        FAIL() << "Send while closed must raise";
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error 10057 in function Send\r\nSocket is not connected"));
    }
    int errors = 0;
    s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
    // With a handler set, the same misuse does not throw: Send returns -1, LastError keeps the
    // code, and the handler runs once.
    EXPECT_EQ(s.Send("x", 1), -1);
    EXPECT_EQ(s.LastError(), 10057);
    EXPECT_EQ(errors, 1);
    // Clearing the handler brings back throwing, which the Connect checks below rely on.
    s.OnError = nullptr;
    s.SetAddr(QStringLiteral("127.0.0.1"));
    EXPECT_THROW(s.Connect(), ESocketException); // no port
    try {
        s.Connect();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connect: No Port Specified"));
    }
    // "1.2.3" is not taken as a dotted address, so resolving it throws.
    EXPECT_THROW(SocketResolveHost(QStringLiteral("1.2.3")), ESocketException);
    // Ports resolve from service names ("smtp" gives 25) or from numeric text, where leading
    // blanks are skipped and trailing non-digits ignored (" 2525x" gives 2525).
    EXPECT_EQ(SocketResolvePort(QStringLiteral("smtp"), QStringLiteral("tcp")), 25);
    EXPECT_EQ(SocketResolvePort(QStringLiteral(" 2525x"), QStringLiteral("tcp")), 2525);
}

// A literal dotted address needs no resolver: OnDnsLookupDone runs with 0 before DnsLookup
// returns, so done is already set when it is checked, and DnsResult echoes the address.
TEST(TransportSocket, DottedLookupAnswersBeforeReturning) {
    TAsyncSocket s;
    int done = -1;
    s.OnDnsLookupDone = [&](TCustomAsyncSocket*, int error) { done = error; };
    s.DnsLookup(QStringLiteral("127.1.2.3"));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(s.DnsResult(), QStringLiteral("127.1.2.3"));
}

// The fixture listens on loopback at a port the system picks; peer is the server's end of the most
// recently accepted connection, set from the newConnection signal.
class EchoPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { peer = server.nextPendingConnection(); });
    }
    // Returns once both sides are up: the client reports wsConnected and the server has accepted,
    // so peer can be used right after.
    void ConnectClient(TAsyncSocket& s) {
        s.SetAddr(QStringLiteral("127.0.0.1"));
        s.SetPort(QString::number(server.serverPort()));
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsConnected && peer; }));
    }
    QTcpServer server;
    QTcpSocket* peer = nullptr;
};

// Follows one connection through its life: one connect event with 0, a 100000-byte send, one
// data-sent event, a received line, and one close event with 0 after the peer ends.
TEST_F(EchoPeer, ConnectSendReceiveAndPeerClose) {
    TAsyncSocket s;
    std::vector<int> connected, closed;
    bool insideSend = false;
    int sentEvents = 0;
    QByteArray received;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    // insideSend marks the synchronous part of SendString; OnDataSent must never fire from inside
    // that call.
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
    // SendString reports the whole length even though 100000 bytes cannot leave at once; the rest
    // waits in the queue, and the single OnDataSent comes only after it has drained.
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
    // Draining all pending calls means a late, duplicate close event would already be in closed
    // when it is checked.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(closed, std::vector<int>{0});
    s.Close(); // closing twice does nothing
    EXPECT_EQ(closed.size(), 1u);
}

// The data event is one-shot: a handler that leaves data unread gets one call rather than one per
// loop pass, and only a Receive arms the event again.
TEST_F(EchoPeer, AHandlerThatReadsNothingDoesNotSpin) {
    TAsyncSocket s;
    int calls = 0;
    s.OnDataAvailable = [&](TCustomAsyncSocket*, int) { ++calls; };
    ConnectClient(s);
    peer->write("data that nobody reads");
    peer->flush();
    ASSERT_TRUE(WaitUntil([&] { return calls > 0; }));
    // Everything pending is drained first, so an event that kept firing would have pushed calls
    // above 1.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(calls, 1);
    char buf[4];
    EXPECT_EQ(s.Receive(buf, 4), 4); // the next receive re-arms the event
    ASSERT_TRUE(WaitUntil([&] { return calls == 2; }));
}

TEST_F(EchoPeer, ThePeersEndAndAResetFollowTheLastData) {
    // Whether the handler reads or not, the data event comes first (the last chance to read)
    // and the close event once after it, with 0 for an orderly end and 10054 for a reset.
    const struct {
        bool handlerReads;
        bool reset;
        int expectedError;
    } cases[] = {{true, false, 0}, {true, true, 10054}, {false, false, 0}, {false, true, 10054}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reads " << c.handlerReads << " reset " << c.reset);
        // Clearing peer makes ConnectClient wait for this case's accepted connection instead of
        // passing straight away on the previous case's socket.
        peer = nullptr;
        TAsyncSocket s;
        std::vector<QByteArray> events;
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) {
            if (c.handlerReads) {
                char buf[64];
                const int n = so->Receive(buf, sizeof(buf));
                if (n > 0)
                    events.push_back(QByteArray(buf, n));
            } else {
                events.push_back("unread");
            }
        };
        s.OnSessionClosed = [&](TCustomAsyncSocket*, int e) {
            events.push_back("closed " + QByteArray::number(e));
        };
        ConnectClient(s);
        // Linger on with a zero time makes the peer's close end the connection abruptly rather
        // than in order, which the client must report as 10054.
        if (c.reset) {
            const linger hard{1, 0}; // close sends a reset
            ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        }
        // Only the reading cases write data; in the others nothing is written, so the one data
        // event comes with the peer's end itself.
        if (c.handlerReads) {
            peer->write("last words");
            peer->flush();
            ASSERT_TRUE(WaitUntil([&] { return !events.empty(); }));
        }
        // abort closes the peer's end at once; whether it goes out as a reset or an orderly end
        // depends on the linger setting above.
        peer->abort();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsClosed; }));
        ASSERT_TRUE(RunUntilIdle());
        const QByteArray closed = "closed " + QByteArray::number(c.expectedError);
        if (c.handlerReads)
            EXPECT_EQ(events, (std::vector<QByteArray>{"last words", closed}));
        else
            EXPECT_EQ(events, (std::vector<QByteArray>{"unread", closed}));
    }
}

// The write event SendString posted is still pending when Close runs; it belongs to a closed
// connection and is dropped on delivery, so OnDataSent never fires while the close event fires
// once.
TEST_F(EchoPeer, EventsOfAClosedConnectionAreDropped) {
    TAsyncSocket s;
    int sentEvents = 0, closedEvents = 0;
    s.OnDataSent = [&](TCustomAsyncSocket*, int) { ++sentEvents; };
    s.OnSessionClosed = [&](TCustomAsyncSocket*, int) { ++closedEvents; };
    ConnectClient(s);
    s.SendString("x"); // posts its write event
    s.Close();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(sentEvents, 0);
    EXPECT_EQ(closedEvents, 1);
}

// An exception thrown in a handler does not leave the event loop: it reaches OnBgException with
// canClose preset to true, and leaving it true lets the socket abort the connection.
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

// Post queues a call for a context object: calls run later, in posting order, and only while their
// context lives. A call posted from a running call goes behind those already queued, and a
// throwing call is dropped without stopping the rest, which gives 1, 3, 5, 4.
TEST(TransportDeferredCalls, RunLaterInOrderAndOnlyForLivingContexts) {
    std::vector<int> ran;
    auto doomed = std::make_unique<QObject>();
    QObject keeper;
    DeferredCalls::Post(&keeper, [&] { ran.push_back(1); });
    DeferredCalls::Post(doomed.get(), [&] { ran.push_back(2); });
    DeferredCalls::Post(&keeper, [&] {
        ran.push_back(3);
        DeferredCalls::Post(&keeper, [&] { ran.push_back(4); }); // after the rest
    });
    DeferredCalls::Post(&keeper, [&] { throw std::runtime_error("dropped, not fatal"); });
    DeferredCalls::Post(&keeper, [&] { ran.push_back(5); });
    // Destroying the context before the queue drains is what keeps call 2 from ever running.
    doomed.reset();
    EXPECT_TRUE(ran.empty()); // never inside Post
    ASSERT_TRUE(WaitUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 5, 4}));

    // A chain far longer than one drain's share still runs to its end, giving the event loop
    // its turns in between.
    int chain = 0;
    bool timerFired = false;
    // A zero-time timer can fire only when the drain hands control back to the event loop, so
    // timerFired shows the 2000-step chain did not hold the loop until its end.
    QTimer::singleShot(0, [&] { timerFired = true; });
    // Each step posts the next until chain reaches 2000, so one call is queued at any moment and
    // the chain needs 2000 runs in all.
    std::function<void()> step = [&] {
        if (++chain < 2000)
            DeferredCalls::Post(&keeper, step);
    };
    DeferredCalls::Post(&keeper, step);
    ASSERT_TRUE(WaitUntil([&] { return chain == 2000; }));
    EXPECT_TRUE(timerFired);
}

TEST(TransportSocket, RefusedConnectionReportsAndCloses) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The listener is closed at once, so nothing answers on this port and the connect is refused.
    const quint16 port = probe.serverPort();
    probe.close();
    TAsyncSocket s;
    std::vector<int> connected;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    s.SetAddr(QStringLiteral("127.0.0.1"));
    s.SetPort(QString::number(port));
    s.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !connected.empty(); }));
    // A refusal comes through the connect event with 10061, the same code the table above maps
    // from ECONNREFUSED, and the socket falls back to wsClosed.
    EXPECT_EQ(connected, std::vector<int>{10061});
    EXPECT_EQ(s.State(), wsClosed);
}

TEST_F(EchoPeer, AddrChangesOnlyWhileClosed) {
    TAsyncSocket s;
    ConnectClient(s);
    // Setting Addr to its current value is accepted even while connected; only a different value
    // throws.
    s.SetAddr(QStringLiteral("127.0.0.1")); // the same value: silent
    try {
        s.SetAddr(QStringLiteral("127.0.0.2"));
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot change Addr if not closed"));
    }
}

// AllSent tells whether the send queue has all gone to the network; FlushSendQueue waits for
// that, but no longer than FlushTimeout seconds (0: without limit), so a peer that stops
// reading cannot hold the caller for ever.
TEST_F(EchoPeer, FlushSendQueueWaitsAtMostFlushTimeout) {
    // More than the system buffers of both sides hold.
    const QByteArray big(16 * 1024 * 1024, 'x');
    const struct {
        const char* what;
        QByteArray payload;
        bool peerReads;
        int flushTimeout;
        bool allSent;
    } cases[] = {
        {"a few bytes leave at once", "HELO qor\r\n", false, 60, true},
        {"a peer that reads takes everything", big, true, 0, true},
        {"a peer that reads nothing holds the queue until the time-out", big, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        peer = nullptr;
        TAsyncSocket s;
        // A fresh socket has nothing queued and a default time-out of 60 seconds.
        EXPECT_TRUE(s.AllSent());
        EXPECT_EQ(s.FlushTimeout(), 60);
        ConnectClient(s);
        // Qt's socket stops reading once its buffer holds this much.
        peer->setReadBufferSize(c.peerReads ? 0 : 1);
        s.SetFlushTimeout(c.flushTimeout);
        EXPECT_EQ(s.FlushTimeout(), c.flushTimeout);
        ASSERT_EQ(s.SendString(c.payload), c.payload.size());
        // A payload of a few bytes leaves at once, so AllSent already holds after SendString; the
        // 16 MiB one leaves much of it queued.
        EXPECT_EQ(s.AllSent(), c.payload.size() < 1000);
        // Should the wait outlast its time-out, the peer goes and ends it.
        bool rescued = false;
        // The 10-second rescue aborts the peer only if FlushSendQueue overruns; even the 1-second
        // case must return long before it, so rescued stays false.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            peer->abort();
        });
        rescue.start(10000);
        s.FlushSendQueue();
        EXPECT_FALSE(rescued);
        EXPECT_EQ(s.AllSent(), c.allSent);
        // Abort drops whatever is still queued and resets the time-out to 60, as the checks after
        // it show.
        s.Abort();
        EXPECT_TRUE(s.AllSent()); // an empty queue again
        EXPECT_EQ(s.FlushTimeout(), 60);
    }
}

// AcceptedHandle is the handle the last Accept returned: the connection Dup takes over, or -1
// when nothing was waiting.
TEST(TransportSocket, AcceptedHandleIsTheConnectionDupTakesOver) {
    TAsyncSocket listener;
    // Before any Accept, the handle is -1.
    EXPECT_EQ(listener.AcceptedHandle(), -1);
    listener.SetAddr(QStringLiteral("127.0.0.1"));
    // Port "0" lets the system choose a free port; LocalPortText then reports the port actually
    // bound.
    listener.SetPort(QStringLiteral("0"));
    int errors = 0;
    listener.OnError = [&](TCustomAsyncSocket*) { ++errors; };
    std::vector<int> accepted;
    listener.OnSessionAvailable = [&](TCustomAsyncSocket* so, int) {
        // Accept returns the new connection's handle, and AcceptedHandle must report that same
        // value right after.
        accepted.push_back(so->Accept());
        EXPECT_EQ(so->AcceptedHandle(), accepted.back());
    };
    listener.Listen();
    ASSERT_EQ(listener.State(), wsListening);
    const quint16 port = listener.LocalPortText().toUShort();
    // Two clients in turn show that each Accept replaces the previous handle while the listener
    // keeps listening.
    for (const QByteArray line : {"first\r\n", "second\r\n"}) {
        SCOPED_TRACE(line.constData());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        const size_t before = accepted.size();
        ASSERT_TRUE(WaitUntil([&] { return accepted.size() > before; }));
        ASSERT_GE(accepted.back(), 0);
        TAsyncSocket server;
        QByteArray got;
        server.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { got += so->ReceiveString(); };
        // Dup takes over the accepted handle as an already connected socket, with no connect
        // phase, and the exchange below shows data flowing both ways through it.
        server.Dup(listener.AcceptedHandle());
        EXPECT_EQ(server.State(), wsConnected);
        client.write(line);
        ASSERT_TRUE(WaitUntil([&] { return got == line; }));
        server.SendString("250 ok\r\n");
        ASSERT_TRUE(WaitUntil([&] { return client.canReadLine(); }));
        EXPECT_EQ(client.readLine(), "250 ok\r\n");
    }
    EXPECT_EQ(errors, 0);
    // Nothing waits: the Accept fails, and so the accepted handle says.
    EXPECT_EQ(listener.Accept(), -1);
    EXPECT_EQ(listener.AcceptedHandle(), -1);
    EXPECT_EQ(listener.LastError(), Winsock::WouldBlock);
    EXPECT_EQ(errors, 1);
}
