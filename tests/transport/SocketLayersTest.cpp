// The socket's layers against in-process peers: the SOCKS reply reader and its hostile
// replies, the SOCKS handshake against a scripted proxy, line mode with split and over-long
// lines, and the synchronous wait.
#include "AsyncSocket.h"
#include "SocksReply.h"
#include "Wait.h"
#include "WinsockErrors.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// Each int is narrowed to one char, so values above 127 such as 0xff land as the raw bytes the
// SOCKS replies need.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A SOCKS 5 connect reply with a domain-name address of the given length.
QByteArray DomainReply(int nameLength) {
    // Laid out as version 5, success, reserved, address type 3 (domain), the name length, the
    // name, then port 25. Its total size is 7 + nameLength, so 121 gives 128 bytes.
    return Bytes({5, 0, 0, 3, nameLength}) + QByteArray(nameLength, 'n') + Bytes({0, 25});
}

// Drives the three reply readers straight from bytes, with no socket. Each case names the reader,
// the input, and the outcome it expects.
TEST(SocksReplyReader, RepliesAreReadWithinTheirBounds) {
    using Socks::Outcome;
    const struct {
        const char* what;
        int kind; // 0 method, 1 auth, 2 connect 5, 3 connect 4
        QByteArray bytes;
        Outcome outcome;
        // Holds the expected error for Failed and the consumed length for Done. It is not checked
        // for NeedMore.
        int errorOrLength;
    } cases[] = {
        {"method half", 0, Bytes({5}), Outcome::NeedMore, 0},
        {"method none", 0, Bytes({5, 0}), Outcome::Done, 2},
        {"method user code", 0, Bytes({5, 2}), Outcome::Done, 2},
        {"method refused", 0, Bytes({5, 0xff}), Outcome::Failed, 20003},
        {"method wrong version", 0, Bytes({4, 0}), Outcome::Failed, 20002},
        {"method too long", 0, Bytes({5, 0, 0}), Outcome::Failed, 20001},
        {"auth ok", 1, Bytes({1, 0}), Outcome::Done, 2},
        {"auth refused", 1, Bytes({1, 1}), Outcome::Failed, 20015},
        {"auth wrong version", 1, Bytes({5, 0}), Outcome::Failed, 20002},
        {"auth too long", 1, Bytes({1, 0, 9}), Outcome::Failed, 20001},
        {"v5 ipv4", 2, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 25}), Outcome::Done, 10},
        {"v5 ipv4 partial", 2, Bytes({5, 0, 0, 1, 127, 0}), Outcome::NeedMore, 0},
        {"v5 ipv4 with data after", 2, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 25, 'x'}), Outcome::Done,
         10},
        {"v5 domain that fits", 2, DomainReply(121), Outcome::Done, 128},
        {"v5 domain past the buffer", 2, DomainReply(122), Outcome::Failed, 20001},
        {"v5 domain of 255", 2, DomainReply(255).left(40), Outcome::Failed, 20001},
        {"v5 ipv6 address", 2, Bytes({5, 0, 0, 4, 0}), Outcome::Failed, 20011},
        {"v5 wrong version", 2, Bytes({4}), Outcome::Failed, 20002},
        {"v5 general failure", 2, Bytes({5, 1}), Outcome::Failed, 20004},
        {"v5 refused", 2, Bytes({5, 5}), Outcome::Failed, 20008},
        {"v5 address type code", 2, Bytes({5, 8}), Outcome::Failed, 20011},
        {"v5 unassigned", 2, Bytes({5, 77}), Outcome::Failed, 20012},
        {"v4 granted", 3, Bytes({0, 90, 0, 25, 127, 0, 0, 1}), Outcome::Done, 8},
        {"v4 partial", 3, Bytes({0, 90, 0}), Outcome::NeedMore, 0},
        {"v4 rejected", 3, Bytes({0, 91}), Outcome::Failed, 20016},
        {"v4 refused", 3, Bytes({0, 92}), Outcome::Failed, 20008},
        {"v4 ident failed", 3, Bytes({0, 93}), Outcome::Failed, 20015},
        {"v4 unassigned", 3, Bytes({0, 17}), Outcome::Failed, 20012},
        {"v4 wrong version", 3, Bytes({4, 90}), Outcome::Failed, 20002},
    };
    for (const auto& c : cases) {
        // Kinds 2 and 3 share one reader. The flag is true for SOCKS 5 replies and false for SOCKS
        // 4 ones.
        const Socks::Reply r = c.kind == 0   ? Socks::ReadMethodReply(c.bytes)
                               : c.kind == 1 ? Socks::ReadAuthReply(c.bytes)
                                             : Socks::ReadConnectReply(c.bytes, c.kind == 2);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        if (c.outcome == Outcome::Failed) {
            EXPECT_EQ(r.error, c.errorOrLength) << c.what;
        } else if (c.outcome == Outcome::Done) {
            EXPECT_EQ(r.length, c.errorOrLength) << c.what;
        }
    }
    // The bound port is read big-endian: 0x1f * 256 + 0x90 = 7936 + 144 = 8080.
    const Socks::Reply bound =
        Socks::ReadConnectReply(Bytes({5, 0, 0, 1, 10, 1, 2, 3, 0x1f, 0x90}), true);
    EXPECT_EQ(bound.boundAddress, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(bound.boundPort, QStringLiteral("8080"));
    // An unknown SOCKS 5 reply code is reported in the message by its number.
    EXPECT_EQ(Socks::ReadConnectReply(Bytes({5, 77}), true).message,
              QStringLiteral("unassigned error #77"));
}

// Covers setting the properties alone, with no network traffic.
TEST(SocksSocketProperties, LevelsAndMisuse) {
    TAsyncSocket s;
    EXPECT_EQ(s.SocksLevel(), QStringLiteral("5"));
    s.SetSocksLevel(QStringLiteral("4a"));
    // The level is kept in upper case, so "4a" reads back as "4A".
    EXPECT_EQ(s.SocksLevel(), QStringLiteral("4A"));
    // A level outside the supported set throws and leaves the previous level in place.
    EXPECT_THROW(s.SetSocksLevel(QStringLiteral("6")), ESocketException);
    EXPECT_EQ(s.SocksLevel(), QStringLiteral("4A"));
    // Surrounding spaces are trimmed from the server name.
    s.SetSocksServer(QStringLiteral(" 127.0.0.1 "));
    EXPECT_EQ(s.SocksServer(), QStringLiteral("127.0.0.1"));
    s.SetPort(QStringLiteral("25"));
    s.SetAddr(QStringLiteral("127.0.0.1"));
    // With a SOCKS server set, listening is expected to throw.
    EXPECT_THROW(s.Listen(), ESocketException);
    s.SetProto(QStringLiteral("udp"));
    // A udp protocol through the proxy is expected to be refused at Connect.
    EXPECT_THROW(s.Connect(), ESocketException);
    s.SetProto(QStringLiteral("tcp"));
    s.SetAddr(QString(256, 'h'));
    EXPECT_THROW(s.Connect(), ESocketException); // longer than its one-byte length
    // None of the refused calls leaves the socket open.
    EXPECT_EQ(s.State(), wsClosed);
}

// A proxy that answers each request of the handshake from a list of raw replies.
class ScriptedProxy : public ::testing::Test {
protected:
    // Each readyRead appends all received bytes to requests and answers with the next scripted
    // reply. A request that arrives in two chunks would therefore use up two replies.
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] {
                requests.append(peer->readAll());
                if (!replies.isEmpty())
                    peer->write(replies.takeFirst());
            });
        });
    }
    // Points the socket at the scripted proxy, targets a host name on port 25, and records every
    // callback into the fixture's vectors before connecting.
    void Start(TAsyncSocket& s, const QString& level) {
        s.SetSocksServer(QStringLiteral("127.0.0.1"));
        s.SetSocksPort(QString::number(server.serverPort()));
        s.SetSocksLevel(level);
        s.SetAddr(QStringLiteral("mx.good.example"));
        s.SetPort(QStringLiteral("25"));
        // The int passed to OnSessionConnected is recorded, so a failed handshake shows up here
        // with its error code.
        s.OnSessionConnected = [this](TCustomAsyncSocket*, int e) { connected.push_back(e); };
        s.OnSocksError = [this](TCustomAsyncSocket*, int e, const QString&) {
            errors.push_back(e);
        };
        s.OnSocksAuthState = [this](TCustomAsyncSocket*, int a) { auth.push_back(a); };
        s.OnDataAvailable = [this](TCustomAsyncSocket* so, int) { data += so->ReceiveString(); };
        s.Connect();
    }
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QList<QByteArray> replies;
    QByteArray requests, data;
    std::vector<int> connected, errors, auth;
};

TEST_F(ScriptedProxy, Socks5WithUserCodeHandsOverTheConnectionAndItsFirstBytes) {
    // The script is: the method reply picks user/password, the auth reply succeeds, and the
    // connect reply arrives with the server's first line in the same chunk.
    replies = {Bytes({5, 2}), Bytes({1, 0}),
               Bytes({5, 0, 0, 1, 127, 0, 0, 9, 0, 26}) + "220 ready\r\n"};
    TAsyncSocket s;
    s.SetSocksAuthentication(socksAuthenticateUsercode);
    s.SetSocksUsercode(QStringLiteral("joe"));
    s.SetSocksPassword(QStringLiteral("pw"));
    Start(s, QStringLiteral("5"));
    // Passing here shows that bytes following the connect reply in one read are handed on as data,
    // not lost with the handshake.
    ASSERT_TRUE(WaitUntil([&] { return data == "220 ready\r\n"; }));
    EXPECT_EQ(connected, std::vector<int>{0});
    EXPECT_EQ(auth, (std::vector<int>{0, 1}));
    EXPECT_TRUE(errors.empty());
    // The bytes are: a greeting offering one method (2), the user/password sub-negotiation
    // (version 1, length 3 "joe", length 2 "pw"), then a connect request with address type 3 and
    // length 15 for "mx.good.example" and port 25.
    EXPECT_EQ(requests, Bytes({5, 1, 2}) + Bytes({1, 3}) + "joe" + Bytes({2}) + "pw" +
                            Bytes({5, 1, 0, 3, 15}) + "mx.good.example" + Bytes({0, 25}));
    EXPECT_EQ(s.BoundAddr(), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(s.BoundPort(), QStringLiteral("26"));
    // The proxy settings belong to the connection under way.
    EXPECT_THROW(s.SetSocksLevel(QStringLiteral("4")), ESocketException);
    EXPECT_THROW(s.SetSocksServer(QStringLiteral("127.0.0.2")), ESocketException);
    EXPECT_EQ(s.SocksLevel(), QStringLiteral("5"));
    // Traffic after the handshake goes straight through to the data callback.
    peer->write("250 ok\r\n");
    ASSERT_TRUE(WaitUntil([&] { return data.endsWith("250 ok\r\n"); }));
}

TEST_F(ScriptedProxy, HostileRepliesEndTheConnectionWithTheirCode) {
    const struct {
        const char* level;
        QList<QByteArray> replies;
        int error;
    } cases[] = {
        {"5", {Bytes({5, 0}), DomainReply(200)}, 20001},
        {"5", {Bytes({5, 0, 5, 0})}, 20001},
        {"5", {Bytes({5, 2})}, 20003}, // a method that was not offered
        {"5", {Bytes({5, 0}), Bytes({5, 2})}, 20005},
        {"4A", {Bytes({0, 91, 0, 0, 0, 0, 0, 0})}, 20016},
        {"4A", {Bytes({1, 90, 0, 0, 0, 0, 0, 0})}, 20002},
    };
    // Only connected and errors are reset per case. Data is never reset, so it must stay empty
    // across all cases.
    for (const auto& c : cases) {
        connected.clear();
        errors.clear();
        replies = c.replies;
        TAsyncSocket s;
        Start(s, QString::fromLatin1(c.level));
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsClosed; })) << c.error;
        EXPECT_EQ(errors, std::vector<int>{c.error});
        // The same code reaches OnSessionConnected, so a caller waiting for the connection learns
        // of the failure there.
        EXPECT_EQ(connected, std::vector<int>{c.error});
        EXPECT_TRUE(data.isEmpty());
    }
}

TEST_F(ScriptedProxy, Socks4SendsTheAddressAnd4ATheName) {
    replies = {Bytes({0, 90, 0, 0, 0, 0, 0, 0})};
    // This socket is set up by hand because Start targets a host name, while SOCKS 4 needs an IPv4
    // address.
    TAsyncSocket s4;
    s4.SetSocksUsercode(QStringLiteral("id"));
    s4.SetSocksServer(QStringLiteral("127.0.0.1"));
    s4.SetSocksPort(QString::number(server.serverPort()));
    s4.SetSocksLevel(QStringLiteral("4"));
    s4.SetAddr(QStringLiteral("127.0.0.5"));
    s4.SetPort(QStringLiteral("25"));
    s4.OnSessionConnected = [this](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    s4.Connect();
    ASSERT_TRUE(WaitUntil([&] { return connected.size() == 1; }));
    EXPECT_EQ(connected[0], 0);
    // A SOCKS 4 request is: version 4, command 1, port 0,25, the four address bytes, then the user
    // id and a terminating zero.
    EXPECT_EQ(requests, Bytes({4, 1, 0, 25, 127, 0, 0, 5}) + "id" + Bytes({0}));
    s4.Close();
    connected.clear();
    requests.clear();
    // The reply list was used up by the first socket, so it is refilled for the second.
    replies = {Bytes({0, 90, 0, 0, 0, 0, 0, 0})};
    TAsyncSocket s4a;
    s4a.SetSocksUsercode(QStringLiteral("id"));
    Start(s4a, QStringLiteral("4A"));
    ASSERT_TRUE(WaitUntil([&] { return connected.size() == 1; }));
    EXPECT_EQ(requests, Bytes({4, 1, 0, 25, 0, 0, 0, 1}) + "id" + Bytes({0}) + "mx.good.example" +
                            Bytes({0}));
}

TEST_F(ScriptedProxy, CloseDuringAuthenticationReportsFailedAuth) {
    replies = {Bytes({5, 2})};
    TAsyncSocket s;
    s.SetSocksAuthentication(socksAuthenticateUsercode);
    Start(s, QStringLiteral("5"));
    bool closed = false;
    // This is assigned after Start, since the close is only triggered later by the peer.
    s.OnSessionClosed = [&](TCustomAsyncSocket*, int) { closed = true; };
    // The wait needs both the first auth report and the accepted peer, because the peer pointer is
    // set asynchronously.
    ASSERT_TRUE(WaitUntil([&] { return auth.size() == 1 && peer; }));
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    // A close in the middle of authentication adds a second auth report, 2, after the initial 0.
    EXPECT_EQ(auth, (std::vector<int>{0, 2}));
}

class LinePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { peer = server.nextPendingConnection(); });
        // Line mode is set before connecting, so no data can arrive in raw mode.
        s.SetLineMode(true);
        s.OnDataAvailable = [this](TCustomAsyncSocket* so, int) {
            const QByteArray line = so->ReceiveString();
            // An empty read is skipped, so lines holds only data actually handed out.
            if (!line.isEmpty())
                lines << line;
        };
        // -1 means not closed yet, since every close reports a code of 0 or more.
        s.OnSessionClosed = [this](TCustomAsyncSocket*, int e) { closedWith = e; };
        s.SetAddr(QStringLiteral("127.0.0.1"));
        s.SetPort(QString::number(server.serverPort()));
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsConnected && peer; }));
    }
    // The flush pushes the bytes out at once, so each Send reaches the socket as its own write
    // where the network allows.
    void Send(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    TAsyncSocket s;
    QList<QByteArray> lines;
    int closedWith = -1;
};

TEST_F(LinePeer, SplitLinesComeWholeAndTheRestAtClose) {
    Send("ab\r\ncd");
    ASSERT_TRUE(WaitUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0], "ab\r\n");
    // Draining the event loop shows the trailing "cd" is held back, not merely delayed.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(lines.size(), 1); // "cd" waits for its line end
    // The CR and LF come in separate writes. The line still ends only when the whole "\r\n" pair
    // has arrived.
    Send("e\r");
    Send("\nfg\r\nh");
    ASSERT_TRUE(WaitUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[1], "cde\r\n");
    EXPECT_EQ(lines[2], "fg\r\n");
    peer->disconnectFromHost();
    // At close the unterminated "h" is handed out as a final line.
    ASSERT_TRUE(WaitUntil([&] { return closedWith >= 0; }));
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.value(3), "h");
}

TEST_F(LinePeer, ALineWithoutEndPastTheLimitClosesTheSocket) {
    bool tooLong = false;
    s.OnLineTooLong = [&](TCustomAsyncSocket*) { tooLong = true; };
    // Ten bytes past the limit, with no line end, must close the socket rather than grow the
    // buffer.
    Send(QByteArray(TCustomLineSocket::LineLimit + 10, 'x'));
    ASSERT_TRUE(WaitUntil([&] { return s.State() == wsClosed; }));
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(closedWith, Winsock::MessageTooLong);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(LinePeer, LeavingLineModeHandsOutWhatWasBuffered) {
    // The first call takes one whole line and then leaves line mode. Everything still buffered is
    // handed out in the next call as one piece, with no further splitting.
    s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) {
        lines << so->ReceiveString();
        s.SetLineMode(false);
    };
    Send("ab\r\ncd\r\nef");
    ASSERT_TRUE(WaitUntil([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines, (QList<QByteArray>{"ab\r\n", "cd\r\nef"}));
    // Once the buffer is drained, no extra empty call arrives.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(lines.size(), 2);
}

// A new line end applies at once to what is already buffered: the lines it now ends come
// without waiting for more data, and an empty one hands out everything.
TEST_F(LinePeer, ANewLineEndSplitsWhatIsAlreadyBuffered) {
    // Each step is run in order against the same buffer, so later steps see what earlier ones
    // left.
    const struct {
        std::optional<QByteArray> lineEnd; // set first, when given
        QByteArray send;
        QList<QByteArray> lines; // that come of it
    } steps[] = {
        {{}, "ab;cd;ef", {}}, {";", "", {"ab;", "cd;"}},
        {"", "", {"ef"}},     {"\r\n", "gh\r\nij", {"gh\r\n"}},
        {"j", "", {"ij"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.send.toStdString() + " " + step.lineEnd.value_or("-").toStdString());
        lines.clear();
        if (step.lineEnd) {
            s.SetLineEnd(*step.lineEnd);
            EXPECT_EQ(s.LineEnd(), *step.lineEnd);
        }
        if (!step.send.isEmpty())
            Send(step.send);
        // The result of this wait is not checked. RunUntilIdle and the comparison below catch a
        // shortfall.
        if (!step.lines.isEmpty())
            WaitUntil([&] { return lines.size() >= step.lines.size(); });
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(lines, step.lines);
    }
    // An empty line end hands out the buffer but does not leave line mode.
    EXPECT_TRUE(s.LineMode());
}

TEST(SyncSocket, WaitEndsWithItsFlagOrItsTimeOut) {
    TAsyncSocket s;
    bool flag = false;
    // With a limit set and nothing ever raising the flag, the wait must give up with WaitFailed.
    s.SetTimeout(30);
    EXPECT_EQ(s.WaitForFlag(flag), TCustomSyncSocket::WaitFailed);
    s.SetTimeout(0); // no limit: only the flag ends it
    // The wait keeps the event loop turning, which is what lets this timer fire and end it with 0.
    QTimer::singleShot(20, [&] { flag = true; });
    EXPECT_EQ(s.WaitForFlag(flag), 0);
    s.SetTimeout(5000);
    // The action runs first. Its zero-delay timer can only fire while RunAndWait is waiting, which
    // shows the wait processes events.
    EXPECT_EQ(s.RunAndWait(flag, [&] { QTimer::singleShot(0, [&] { flag = true; }); }), 0);
    EXPECT_TRUE(flag);
}

TEST(SyncSocket, AWaitWithoutLimitEndsWhenTheProgramQuits) {
    TAsyncSocket s;
    bool flag = false;
    bool watchdogFired = false;
    int result = -1;
    // Sets the flag only if the wait outlives the program; a passing test never gets there.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog ends a wait that would otherwise hang the test run.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        flag = true;
    });
    watchdog.start(5000);
    // The quit is queued before the wait starts, so it fires inside the wait's own event
    // processing and has to end the wait.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        result = s.WaitForFlag(flag);
    });
    // exec returns once the quit has been processed, after the wait has already returned.
    QCoreApplication::exec();
    EXPECT_EQ(result, TCustomSyncSocket::WaitFailed);
    EXPECT_FALSE(watchdogFired);
    // Once the program is quitting, a new wait ends at once too.
    result = -1;
    // Here quit is called before the wait begins, so the wait must notice the quitting state at
    // once and not block.
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        result = s.WaitForFlag(flag);
    });
    QCoreApplication::exec();
    EXPECT_EQ(result, TCustomSyncSocket::WaitFailed);
    EXPECT_FALSE(watchdogFired);
}

} // namespace
