// What reaches a scripted server before the password: STLS that is offered but not carried
// through never falls back to clear text, waits in the TLS handshake keep their time-out and
// cancel, a clear-text login goes only where it is allowed, and the server field's port is used.
#include "FakePop3Server.h"
#include "Pop3Thread.h"
#include "RequestRecorder.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A CAPA reply that lists STLS and USER and ends with the dot line; it is shared by the stalling
// server and the scripted one.
const QByteArray kCapaWithStls = "+OK\r\nTOP\r\nUIDL\r\nSTLS\r\nUSER\r\n.\r\n";

// A server that offers STLS, accepts it, and from then on reads everything and answers nothing,
// so the client waits in its TLS handshake.
class StallingTlsServer : public QObject {
public:
    // Port 0 lets the system pick a free port, which port() then reads back.
    bool listen() { return m_server.listen(QHostAddress(QStringLiteral("127.0.0.24")), 0); }
    quint16 port() const { return m_server.serverPort(); }
    // Set once STLS has been answered with +OK; the test reads it to know the client has entered
    // its handshake, and resets it between runs.
    bool stlsAccepted = false;

    StallingTlsServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection in one signal, not just the first.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Parenting to the server object ties each socket's lifetime to it.
                socket->setParent(this);
                socket->write("+OK ready\r\n");
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Lines are parsed only until STLS is accepted: after +OK begin, the client's
                    // bytes are its TLS handshake, not lines.
                    while (!stlsAccepted && socket->canReadLine()) {
                        const QByteArray line = socket->readLine().trimmed();
                        if (line == "CAPA") {
                            socket->write(kCapaWithStls);
                        } else if (line == "STLS") {
                            socket->write("+OK begin\r\n");
                            stlsAccepted = true;
                        }
                    }
                    // Handshake bytes are read and thrown away and no answer is ever written, so
                    // the client keeps waiting for the server's reply.
                    if (stlsAccepted)
                        socket->readAll();
                });
            }
        });
    }

private:
    QTcpServer m_server;
};

class Pop3Security : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.24")));
        server.messages.append(FakePop3Server::makeMessage("uid-1", 1));
    }

    Pop3Account account() const {
        return {server.host(), server.port(), QStringLiteral("alice"), QStringLiteral("secret")};
    }
    // Each call builds a new thread and recorder. A timeout equal to the default, including one
    // passed explicitly, becomes 5000 ms.
    Pop3Worker* start(Pop3SessionOptions options = {}, Pop3Trust trust = {}) {
        if (options.timeoutMs == Pop3SessionOptions{}.timeoutMs)
            options.timeoutMs = 5000;
        thread = std::make_unique<Pop3Thread>(options);
        thread->worker()->setTrust(trust);
        recorder = std::make_unique<RequestRecorder>(thread->worker());
        return thread->worker();
    }
    // Counts as seen as soon as any received line starts with USER or PASS, so even beginning a
    // login fails the check.
    bool passwordSeen() const {
        return std::any_of(server.received.cbegin(), server.received.cend(),
                           [](const QByteArray& line) {
                               return line.startsWith("USER") || line.startsWith("PASS");
                           });
    }
    // Runs one check and returns its single error (None when it completed).
    Pop3Status check(const Pop3Account& a) {
        // Cleared first so errors and outcome from an earlier check on this recorder do not count.
        recorder->reset();
        thread->worker()->checkAccount(a);
        EXPECT_TRUE(recorder->waitFinished());
        // No error gives a default status; otherwise exactly one error is expected and the first
        // is returned.
        if (recorder->errors.isEmpty())
            return {};
        EXPECT_EQ(recorder->errors.size(), 1);
        return recorder->errors[0];
    }

    FakePop3Server server;
    std::unique_ptr<Pop3Thread> thread;
    std::unique_ptr<RequestRecorder> recorder;
};

TEST_F(Pop3Security, OfferedStlsThatFailsNeverFallsBackToClearText) {
    struct Case {
        const char* name;
        FakePop3Server::Scripted stls;
        Pop3TlsProblem problem;
    };
    const Case cases[] = {
        {"refused", {"-ERR not now\r\n"}, Pop3TlsProblem::Refused},
        {"closed after +OK", {"+OK begin\r\n", true}, Pop3TlsProblem::Handshake},
        {"plain text after +OK", {"+OK begin\r\n+OK logged in\r\n"}, Pop3TlsProblem::Handshake},
        {"no TLS after +OK",
         {"+OK begin\r\nthis is not TLS at all\r\n"},
         Pop3TlsProblem::Handshake},
    };
    start();
    // CAPA is scripted once, STLS again for each case; received is cleared per case, so
    // contains("STLS") and passwordSeen look at this run only.
    server.script("CAPA", {kCapaWithStls});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        server.script("STLS", c.stls);
        // Clear text would be allowed here: the offer alone rules it out.
        Pop3Account a = account();
        a.clearTextAllowed = true;
        const Pop3Status status = check(a);
        EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
        EXPECT_EQ(status.error, Pop3Error::TlsFailed) << Pop3ErrorName(status.error);
        EXPECT_EQ(status.tlsProblem, c.problem) << status.serverText.toStdString();
        // The client must actually have sent STLS, not skipped TLS.
        EXPECT_TRUE(server.received.contains("STLS"));
        EXPECT_FALSE(passwordSeen());
    }
}

TEST_F(Pop3Security, TlsFromTheFirstByteOnAPlainServerFailsBeforeAnyCommand) {
    start();
    Pop3Account a = account();
    a.host = QStringLiteral("pop3s://%1:%2").arg(server.host()).arg(server.port());
    const Pop3Status status = check(a);
    EXPECT_EQ(status.error, Pop3Error::TlsFailed);
    EXPECT_EQ(status.tlsProblem, Pop3TlsProblem::Handshake);
    EXPECT_FALSE(passwordSeen());
}

TEST_F(Pop3Security, TheHandshakeKeepsTheTimeOutAndTheCancel) {
    StallingTlsServer stalling;
    ASSERT_TRUE(stalling.listen());
    Pop3Account a = account();
    a.port = stalling.port();
    // A 300 ms timeout against a server that never answers the handshake: the timeout must fire
    // inside it, well under 5 s.
    start({300, 1 << 20});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(check(a).error, Pop3Error::Timeout);
    EXPECT_TRUE(stalling.stlsAccepted);
    EXPECT_LT(clock.elapsed(), 5000);

    stalling.stlsAccepted = false;
    // With a 30 s timeout, only cancel can end the wait within the 5 s checked below.
    Pop3Worker* worker = start({30'000, 1 << 20});
    recorder->reset();
    worker->checkAccount(a);
    clock.restart();
    // Polls in 20 ms steps, for up to 10 s, until the stalling server has accepted STLS.
    while (!stalling.stlsAccepted && clock.elapsed() < 10'000)
        recorder->waitFinished(20);
    ASSERT_TRUE(stalling.stlsAccepted);
    recorder->waitFinished(100); // the worker is now in the handshake, waiting
    clock.restart();
    // Cancel is called from this thread while the worker waits in the handshake; a Cancelled
    // outcome with no error is expected.
    worker->cancel();
    ASSERT_TRUE(recorder->waitFinished(10'000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Cancelled);
    EXPECT_TRUE(recorder->errors.isEmpty());
}

TEST_F(Pop3Security, ClearTextLoginGoesOnlyToLocalServersOrWhenAllowed) {
    struct Case {
        bool localNetworksCount;
        bool allowed;
        bool loggedIn;
    };
    const Case cases[] = {
        {true, false, true},   // a loopback server without TLS
        {false, false, false}, // the same server taken as distant: the password stays here
        {false, true, true},   // distant, but the user was told
    };
    // Two kinds of server: one with no CAPA at all, and one whose CAPA lists USER but no STLS, so
    // neither offers TLS.
    for (const QByteArray& capa : {QByteArray(), QByteArray("+OK\r\nUIDL\r\nUSER\r\n.\r\n")}) {
        if (capa.isEmpty())
            server.unscript("CAPA"); // a server that knows no CAPA
        else
            server.script("CAPA", {capa});
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "local " << c.localNetworksCount << ", allowed "
                                            << c.allowed << ", CAPA " << !capa.isEmpty());
            // A fresh thread for each case, with the case's localNetworksCount in its trust
            // settings.
            start({}, {QString(), c.localNetworksCount});
            server.received.clear();
            Pop3Account a = account();
            a.clearTextAllowed = c.allowed;
            const Pop3Status status = check(a);
            EXPECT_EQ(*recorder->outcome,
                      c.loggedIn ? Pop3Outcome::Completed : Pop3Outcome::Failed);
            EXPECT_EQ(status.error, c.loggedIn ? Pop3Error::None : Pop3Error::ClearTextRefused);
            EXPECT_EQ(passwordSeen(), c.loggedIn);
            // The mailbox holds one message, so a successful login fetches exactly one.
            EXPECT_EQ(recorder->fetched.size(), c.loggedIn ? 1 : 0);
        }
    }
}

TEST_F(Pop3Security, TheServerFieldsPortIsUsedAndABadOneIsRefusedUnsent) {
    start();
    Pop3Account a = account();
    // A port written in the host field takes precedence over a.port.
    a.host = QStringLiteral("%1:%2").arg(server.host()).arg(server.port());
    a.port = 1; // the port when the field names none: not used here
    EXPECT_TRUE(check(a).ok());
    EXPECT_EQ(recorder->fetched.size(), 1);

    FakePop3Server v6;
    // The same mailbox on the IPv6 loopback, reached through the bracketed [::1]:port form.
    ASSERT_TRUE(v6.listen(QStringLiteral("::1")));
    v6.messages = server.messages;
    a.host = QStringLiteral("[::1]:%1").arg(v6.port());
    EXPECT_TRUE(check(a).ok());
    EXPECT_EQ(v6.connections, 1);

    // The count is taken before the bad fields, so an unchanged count afterwards shows they were
    // refused without connecting.
    const int connections = server.connections;
    // Port 0, port 65536 (above the 16-bit maximum 65535), an empty port, and an unclosed bracket.
    for (const QString& field : {QStringLiteral("127.0.0.24:0"), QStringLiteral("127.0.0.24:65536"),
                                 QStringLiteral("127.0.0.24:"), QStringLiteral("[::1")}) {
        a.host = field;
        EXPECT_EQ(check(a).error, Pop3Error::BadInput) << field.toStdString();
    }
    EXPECT_EQ(server.connections, connections);
}

} // namespace
