// TLS against real Dovecot servers with certificates of the tests' own authority: STLS on the
// plain port, TLS from the first byte on port 995, and certificates that must be refused (a
// wrong host name, an expired one, one the system's trust store does not know).
#include "DovecotSuite.h"
#include "Pop3Session.h"
#include "Pop3Thread.h"
#include "RequestRecorder.h"
#include "TestCertificates.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

const QString kGood = QStringLiteral("127.0.0.21");      // its certificate names it
const QString kExpired = QStringLiteral("127.0.0.22");   // its certificate names it, but expired
const QString kWrongName = QStringLiteral("127.0.0.23"); // serves 127.0.0.21's certificate

class Pop3DovecotTls : public DovecotSuite<Pop3DovecotTls> {
protected:
    static void SetUpTestSuite() {
        if (!DovecotServer::isInstalled())
            return;
        folder = new QTemporaryDir;
        ca = new TestCertificateAuthority(folder->path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const TestCertificateFiles good = ca->issue(QStringLiteral("good"), {"pop.test"}, {kGood},
                                                    now.addDays(-1), now.addDays(30));
        const QDateTime past(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        const TestCertificateFiles old =
            ca->issue(QStringLiteral("old"), {"pop.test"}, {kExpired}, past, past.addDays(1));
        for (auto [address, files] :
             {std::pair{kGood, good}, std::pair{kExpired, old}, std::pair{kWrongName, good}})
            addServer(address, 2)->useTls(files.certificate, files.key);
        startServers(ca->ok() && !good.certificate.isEmpty() && !old.certificate.isEmpty());
        for (const auto& server : servers())
            server->deliver(QStringLiteral("user1"), MakeTestMessage("<tls@qor.test>", 1500));
        // user2: a message whose header alone is 300 KB, then one of 400 KB.
        QByteArray header = "Subject: long header\r\nMessage-ID: <long@qor.test>\r\n";
        for (int i = 0; header.size() < 300'000; ++i)
            header += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(70, 'h') + "\r\n";
        server(kGood)->deliver(QStringLiteral("user2"), header + "\r\nbody\r\n");
        server(kGood)->deliver(QStringLiteral("user2"), MakeTestMessage("<big@qor.test>", 400'000));
    }
    static void TearDownTestSuite() {
        DovecotSuite::TearDownTestSuite();
        delete ca;
        delete folder;
    }

    static DovecotServer* server(const QString& address) {
        for (const auto& s : servers())
            if (s->address() == address)
                return s.get();
        return nullptr;
    }
    // Trusts only the tests' authority, and no server counts as local: a login in clear
    // would be refused, so a login that works went through TLS.
    static Pop3Trust testTrust() { return {ca->caFile(), false}; }
    // The server field that asks for TLS from the first byte on the server's TLS port.
    static QString implicitTlsField(const DovecotServer* s) {
        return s->tlsPort() == 995
                   ? s->address() + QStringLiteral(":995")
                   : QStringLiteral("pop3s://%1:%2").arg(s->address()).arg(s->tlsPort());
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline TestCertificateAuthority* ca = nullptr;
};

TEST_F(Pop3DovecotTls, StlsOnThePlainPortCarriesTheLoginAndTheMail) {
    Pop3Session session;
    session.setTrust(testTrust());
    DovecotServer* s = server(kGood);
    Pop3Status connected = session.connectToHost(kGood, s->port());
    ASSERT_TRUE(connected.ok()) << connected.serverText.toStdString();
    EXPECT_TRUE(session.isEncrypted());
    ASSERT_TRUE(session.login(QStringLiteral("user1"), QStringLiteral("secret")).ok());
    QByteArray message;
    ASSERT_TRUE(session.fetchMessage(1, &message).ok());
    EXPECT_EQ(message, MakeTestMessage("<tls@qor.test>", 1500));
    EXPECT_TRUE(session.quit().ok());
}

TEST_F(Pop3DovecotTls, Port995InTheServerFieldMeansTlsFromTheFirstByte) {
    Pop3Thread thread;
    thread.worker()->setTrust(testTrust());
    RequestRecorder recorder(thread.worker());
    Pop3Account account{implicitTlsField(server(kGood)), 110, QStringLiteral("user1"),
                        QStringLiteral("secret")};
    thread.worker()->checkAccount(account);
    ASSERT_TRUE(recorder.waitFinished());
    ASSERT_EQ(*recorder.outcome, Pop3Outcome::Completed)
        << (recorder.errors.isEmpty() ? "" : recorder.errors[0].serverText.toStdString());
    ASSERT_EQ(recorder.fetched.size(), 1);
    EXPECT_EQ(recorder.fetched[0].data, MakeTestMessage("<tls@qor.test>", 1500));
}

TEST_F(Pop3DovecotTls, CertificatesThatDoNotHoldEndTheSessionBeforeTheLogin) {
    struct Case {
        const char* name;
        QString address;
        bool implicitTls;
        bool systemTrust;
        Pop3TlsProblem problem;
    };
    const Case cases[] = {
        {"wrong host name, STLS", kWrongName, false, false, Pop3TlsProblem::WrongName},
        {"wrong host name, port 995", kWrongName, true, false, Pop3TlsProblem::WrongName},
        {"expired, STLS", kExpired, false, false, Pop3TlsProblem::Expired},
        {"expired, port 995", kExpired, true, false, Pop3TlsProblem::Expired},
        {"unknown authority", kGood, false, true, Pop3TlsProblem::Untrusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pop3Session session;
        // Even where clear text would be allowed, a failed TLS never falls back to it.
        session.setTrust({c.systemTrust ? QString() : ca->caFile(), true});
        DovecotServer* s = server(c.address);
        Pop3Status status = session.connectToHost(
            c.address, c.implicitTls ? s->tlsPort() : s->port(),
            c.implicitTls ? Pop3Security::ImplicitTls : Pop3Security::StartTlsWhenOffered);
        EXPECT_EQ(status.error, Pop3Error::TlsFailed) << Pop3ErrorName(status.error);
        EXPECT_EQ(status.tlsProblem, c.problem) << status.serverText.toStdString();
        EXPECT_FALSE(status.serverText.isEmpty());
        EXPECT_FALSE(session.isConnected());
        EXPECT_EQ(session.login(QStringLiteral("user1"), QStringLiteral("secret")).error,
                  Pop3Error::NotConnected);
    }
    // The worker reports the same and never logs in.
    Pop3Thread thread;
    thread.worker()->setTrust(testTrust());
    RequestRecorder recorder(thread.worker());
    thread.worker()->checkAccount(
        {implicitTlsField(server(kExpired)), 110, QStringLiteral("user1"), QStringLiteral("x")});
    ASSERT_TRUE(recorder.waitFinished());
    EXPECT_EQ(*recorder.outcome, Pop3Outcome::Failed);
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(recorder.errors[0].error, Pop3Error::TlsFailed);
    EXPECT_EQ(recorder.errors[0].tlsProblem, Pop3TlsProblem::Expired);
    EXPECT_FALSE(server(kExpired)->log().contains(QStringLiteral("auth failed")));
}

TEST_F(Pop3DovecotTls, ByteBudgetAndCrossThreadAbortHoldOverTls) {
    Pop3Session session({5000, 50'000});
    session.setTrust(testTrust());
    ASSERT_TRUE(session.connectToHost(kGood, server(kGood)->port()).ok());
    ASSERT_TRUE(session.isEncrypted());
    ASSERT_TRUE(session.login(QStringLiteral("user2"), QStringLiteral("secret")).ok());
    QByteArray header;
    EXPECT_EQ(session.fetchHeader(1, &header).error, Pop3Error::TooLarge);
    EXPECT_FALSE(session.isConnected());

    Pop3Session reader;
    reader.setTrust(testTrust());
    ASSERT_TRUE(reader.connectToHost(kGood, server(kGood)->port()).ok());
    ASSERT_TRUE(reader.login(QStringLiteral("user2"), QStringLiteral("secret")).ok());
    // The first bytes of the message have arrived when the test thread aborts; the reading
    // thread waits for that before it reads on.
    std::promise<void> begun;
    std::promise<void> aborted;
    bool first = true;
    reader.setProgressHandler([&, abortedFuture = aborted.get_future().share()](qint64, qint64) {
        if (!std::exchange(first, false))
            return;
        begun.set_value();
        abortedFuture.wait_for(std::chrono::seconds(5));
    });
    Pop3Status status;
    QByteArray message;
    std::thread reading([&] { status = reader.fetchMessage(2, &message); });
    ASSERT_EQ(begun.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    reader.abort();
    aborted.set_value();
    reading.join();
    EXPECT_EQ(status.error, Pop3Error::Cancelled) << Pop3ErrorName(status.error);
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
