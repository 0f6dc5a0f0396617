// SOCKS 4 and 5 through real SOCKS servers on loopback: Dante's danted (4 and 5 without
// authentication) and microsocks (5 with and without a user code and password). The target
// behind them is an in-process server that greets and echoes. Neither server speaks 4A: danted
// reads a 4A request as a SOCKS 4 one for the address 0.0.0.x and refuses it, microsocks knows
// only SOCKS 5. SocketLayersTest checks 4A byte by byte against a scripted proxy.
#include "AsyncSocket.h"
#include "NetPeers.h"
#include "Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using QorTest::WaitUntil;

namespace {

// Binds a throwaway listener to port 0 and returns the port the system gave it; the listener
// closes when probe goes out of scope, leaving the port free for a proxy to bind.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// target is the server behind the proxies: each accepted connection is greeted with one line, then
// gets back whatever it sends. dir holds the proxies' files, and peers keeps their processes for
// the length of the test.
class SocksPeers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.listen(QHostAddress::LocalHost));
        QObject::connect(&target, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = target.nextPendingConnection();
            peer->write("220 target\r\n");
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [peer] { peer->write(peer->readAll()); });
        });
    }

    // Starts a server and waits until it listens; false with the reason recorded otherwise.
    bool StartPeer(const QString& program, const QStringList& args, quint16 port) {
        // The process is stored even if it failed to start; the peer counts as ready only when it
        // started and its port accepts TCP connections.
        peers.push_back(NetPeers::Start(program, args, dir.filePath(program.section('/', -1))));
        return peers.back() && NetPeers::WaitTcp(QStringLiteral("127.0.0.1"), port);
    }

    // Connects through the proxy, reads the greeting and has one line echoed.
    void Exchange(quint16 proxyPort, const QString& level, const QString& addr,
                  const QString& user = {}, const QString& password = {}) {
        SCOPED_TRACE(level.toStdString() + " " + addr.toStdString());
        TAsyncSocket s;
        s.SetSocksServer(QStringLiteral("127.0.0.1"));
        s.SetSocksPort(QString::number(proxyPort));
        s.SetSocksLevel(level);
        // Authentication is set only when a user is given, so connections without a user keep the
        // default of no authentication.
        if (!user.isEmpty()) {
            s.SetSocksAuthentication(socksAuthenticateUsercode);
            s.SetSocksUsercode(user);
            s.SetSocksPassword(password);
        }
        s.SetAddr(addr);
        s.SetPort(QString::number(target.serverPort()));
        // In line mode each ReceiveString here yields one line, so the greeting and the echo can
        // be counted apart.
        s.SetLineMode(true);
        std::vector<int> connected, auth;
        QList<QByteArray> lines;
        s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
        s.OnSocksAuthState = [&](TCustomAsyncSocket*, int a) { auth.push_back(a); };
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { lines << so->ReceiveString(); };
        s.Connect();
        // Waiting for the greeting or for the close lets a refused connection end the wait early,
        // so it fails in the checks below rather than by time-out.
        ASSERT_TRUE(WaitUntil([&] { return !lines.isEmpty() || s.State() == wsClosed; }));
        ASSERT_EQ(connected, std::vector<int>{0});
        EXPECT_EQ(lines.value(0), "220 target\r\n");
        // With a user code, OnSocksAuthState reports 0 and then 1 during the handshake; without
        // one it never fires.
        EXPECT_EQ(auth, (user.isEmpty() ? std::vector<int>{} : std::vector<int>{0, 1}));
        s.SendString("HELO qor\r\n");
        ASSERT_TRUE(WaitUntil([&] { return lines.size() == 2; }));
        EXPECT_EQ(lines[1], "HELO qor\r\n");
        s.Close();
    }

    QTcpServer target;
    QTemporaryDir dir;
    std::vector<NetPeers::Process> peers;
};

TEST_F(SocksPeers, DanteCarriesSocks4And5) {
    const QString danted = NetPeers::FindTool(QStringLiteral("danted"));
    if (danted.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("danted (package dante-server)");
    const quint16 port = FreePort();
    QFile conf(dir.filePath(QStringLiteral("danted.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // The configuration listens on the chosen loopback port and lets loopback clients reach any
    // TCP target with no authentication method; logs go to stderr.
    conf.write(QStringLiteral("logoutput: stderr\n"
                              "internal: 127.0.0.1 port = %1\n"
                              "external: 127.0.0.1\n"
                              "socksmethod: none\n"
                              "clientmethod: none\n"
                              "user.privileged: root\n"
                              "user.unprivileged: nobody\n"
                              "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                              "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n")
                   .arg(port)
                   .toLatin1());
    conf.close();
    ASSERT_TRUE(StartPeer(
        danted, {"-f", conf.fileName(), "-p", dir.filePath(QStringLiteral("danted.pid"))}, port));
    // The same proxy and target serve both levels; only the request format sent to the proxy
    // differs.
    Exchange(port, QStringLiteral("4"), QStringLiteral("127.0.0.1"));
    Exchange(port, QStringLiteral("5"), QStringLiteral("127.0.0.1"));
}

TEST_F(SocksPeers, MicrosocksCarriesSocks5WithAndWithoutPassword) {
    const QString microsocks = NetPeers::FindTool(QStringLiteral("microsocks"));
    if (microsocks.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("microsocks (package microsocks)");
    const quint16 open = FreePort();
    ASSERT_TRUE(StartPeer(microsocks, {"-i", "127.0.0.1", "-p", QString::number(open)}, open));
    Exchange(open, QStringLiteral("5"), QStringLiteral("127.0.0.1"));
    // A second microsocks instance on its own port asks for a user code and password, while the
    // first stays open.
    const quint16 locked = FreePort();
    ASSERT_TRUE(StartPeer(
        microsocks, {"-i", "127.0.0.1", "-p", QString::number(locked), "-u", "qor", "-P", "s3cret"},
        locked));
    Exchange(locked, QStringLiteral("5"), QStringLiteral("127.0.0.1"), QStringLiteral("qor"),
             QStringLiteral("s3cret"));

    // A wrong password: the proxy refuses, and the user hears it once.
    TAsyncSocket s;
    s.SetSocksServer(QStringLiteral("127.0.0.1"));
    s.SetSocksPort(QString::number(locked));
    s.SetSocksAuthentication(socksAuthenticateUsercode);
    s.SetSocksUsercode(QStringLiteral("qor"));
    s.SetSocksPassword(QStringLiteral("wrong"));
    s.SetAddr(QStringLiteral("127.0.0.1"));
    s.SetPort(QString::number(target.serverPort()));
    std::vector<int> connected, auth;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, int e) { connected.push_back(e); };
    s.OnSocksAuthState = [&](TCustomAsyncSocket*, int a) { auth.push_back(a); };
    s.Connect();
    // Both must hold: the failure comes through the connect event, and the socket ends closed.
    ASSERT_TRUE(WaitUntil([&] { return !connected.empty() && s.State() == wsClosed; }));
    // A refused login gives 20015 in the connect event instead of 0, and the authentication events
    // end at 2 instead of 1.
    EXPECT_EQ(connected, std::vector<int>{20015});
    EXPECT_EQ(auth, (std::vector<int>{0, 2}));
}

// The SOCKS properties read back as they were set, hold while the connection runs (no change
// is taken then), and after the close the server, its port and the level are back to their
// defaults while the user code, the password and the method stay.
TEST_F(SocksPeers, SocksPropertiesReadBackUntilTheClose) {
    const QString microsocks = NetPeers::FindTool(QStringLiteral("microsocks"));
    if (microsocks.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("microsocks (package microsocks)");
    const quint16 open = FreePort();
    ASSERT_TRUE(StartPeer(microsocks, {"-i", "127.0.0.1", "-p", QString::number(open)}, open));
    const quint16 locked = FreePort();
    ASSERT_TRUE(StartPeer(
        microsocks, {"-i", "127.0.0.1", "-p", QString::number(locked), "-u", "qor", "-P", "s3cret"},
        locked));
    const struct {
        const char* what;
        quint16 port;
        TSocksAuthentication authentication;
        QString usercode, password;
    } cases[] = {
        {"without authentication", open, socksNoAuthentication, {}, {}},
        {"with a user code", locked, socksAuthenticateUsercode, QStringLiteral("qor"),
         QStringLiteral("s3cret")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TAsyncSocket s;
        // The defaults: no server, no port, level "5" and no authentication.
        EXPECT_EQ(s.SocksServer(), QString());
        EXPECT_EQ(s.SocksPort(), QString());
        EXPECT_EQ(s.SocksLevel(), QStringLiteral("5"));
        EXPECT_EQ(s.SocksAuthentication(), socksNoAuthentication);
        // Blanks around the server and the port are trimmed, so they read back without them.
        s.SetSocksServer(QStringLiteral(" 127.0.0.1 "));
        s.SetSocksPort(QStringLiteral(" ") + QString::number(c.port));
        s.SetSocksLevel(QStringLiteral("5"));
        s.SetSocksAuthentication(c.authentication);
        s.SetSocksUsercode(c.usercode);
        s.SetSocksPassword(c.password);
        const auto readBack = [&] {
            EXPECT_EQ(s.SocksServer(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(s.SocksPort(), QString::number(c.port));
            EXPECT_EQ(s.SocksLevel(), QStringLiteral("5"));
            EXPECT_EQ(s.SocksAuthentication(), c.authentication);
            EXPECT_EQ(s.SocksUsercode(), c.usercode);
            EXPECT_EQ(s.SocksPassword(), c.password);
        };
        readBack();
        QByteArray got;
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { got += so->ReceiveString(); };
        s.SetAddr(QStringLiteral("127.0.0.1"));
        s.SetPort(QString::number(target.serverPort()));
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return got == "220 target\r\n" || s.State() == wsClosed; }));
        ASSERT_EQ(got, "220 target\r\n");
        // While connected, a change of server, port or level throws and the old value stays, as
        // readBack then confirms.
        EXPECT_THROW(s.SetSocksServer(QStringLiteral("127.0.0.2")), ESocketException);
        EXPECT_THROW(s.SetSocksPort(QStringLiteral("1")), ESocketException);
        EXPECT_THROW(s.SetSocksLevel(QStringLiteral("4")), ESocketException);
        readBack();
        // Close empties the server and port and sets the level back to "5"; the authentication
        // method, user code and password are kept.
        s.Close();
        EXPECT_EQ(s.SocksServer(), QString());
        EXPECT_EQ(s.SocksPort(), QString());
        EXPECT_EQ(s.SocksLevel(), QStringLiteral("5"));
        EXPECT_EQ(s.SocksAuthentication(), c.authentication);
        EXPECT_EQ(s.SocksUsercode(), c.usercode);
        EXPECT_EQ(s.SocksPassword(), c.password);
    }
}

} // namespace
