// The relay against real peers in a private network namespace: dnsmasq answers the MX
// questions on 127.0.0.1:53 and the tests' SMTP sink plays mail exchangers on port 25 of other
// loopback addresses, one per behaviour.
#include "DnsQuery.h"
#include "MailExchangerPeers.h"
#include "SmtpRelayServer.h"
#include "TestRun.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// Why the private network could not be entered; empty inside it.
QString g_refusedNamespace;

// The names dnsmasq answers for.
const char* const kDnsmasqRecords = R"(mx-host=good.example,mx.good.example,10
host-record=mx.good.example,127.0.0.10
mx-host=reject.example,mx.reject.example,10
host-record=mx.reject.example,127.0.0.11
mx-host=greet554.example,mx.greet554.example,10
host-record=mx.greet554.example,127.0.0.12
mx-host=silent.example,mx.silent.example,10
host-record=mx.silent.example,127.0.0.13
mx-host=nohost.example,mx.nohost.example,10
mx-host=endless-greeting.example,mx.endless-greeting.example,10
host-record=mx.endless-greeting.example,127.0.0.14
mx-host=endless-helo.example,mx.endless-helo.example,10
host-record=mx.endless-helo.example,127.0.0.15
mx-host=slow-greeting.example,mx.slow-greeting.example,10
host-record=mx.slow-greeting.example,127.0.0.16
mx-host=greet421.example,mx.greet421.example,10
host-record=mx.greet421.example,127.0.0.17
mx-host=drop354.example,mx.drop354.example,10
host-record=mx.drop354.example,127.0.0.18
mx-host=dropdata.example,mx.dropdata.example,10
host-record=mx.dropdata.example,127.0.0.19
mx-host=garbled.example,mx.garbled.example,10
host-record=mx.garbled.example,127.0.0.20
host-record=nodata.example,127.0.0.10
cname=alias.example,good.example
)";

// The exchangers the names above lead to, one per behaviour.
const std::vector<MailExchangerPeers::Sink> kSinks = {
    {"127.0.0.10", {"--dump"}},
    {"127.0.0.11", {"--refuse", "RCPT"}},
    {"127.0.0.12", {"--refuse-greeting"}},
    {"127.0.0.13", {"--silent"}},
    {"127.0.0.14", {"--hostile", "endless-greeting"}},
    {"127.0.0.15", {"--hostile", "endless-helo"}},
    {"127.0.0.16", {"--hostile", "slow-greeting"}},
    {"127.0.0.17", {"--hostile", "greet-421"}},
    {"127.0.0.18", {"--hostile", "drop-after-354"}},
    {"127.0.0.19", {"--hostile", "drop-after-data"}},
    {"127.0.0.20", {"--hostile", "garbled-greeting"}},
};

class RelayIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_peers = std::make_unique<MailExchangerPeers>(g_refusedNamespace, kDnsmasqRecords, kSinks);
    }
    static void TearDownTestSuite() { s_peers.reset(); }
    static QString SinkLog(const char* address) {
        return s_peers->SinkLog(QString::fromLatin1(address));
    }
    static int DeliveredFiles() { return int(s_peers->DeliveredFiles().size()); }

    void SetUp() override {
        s_peers->RequireUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        relay.From = QStringLiteral("qor@sender.example");
        relay.HeaderFrom = QStringLiteral("Qor <qor@sender.example>");
        relay.Signon = QStringLiteral("sender.example");
        relay.SetDns(QStringLiteral("127.0.0.1"));
        relay.SetTimeOut(1);
        relay.SetSubject(QStringLiteral("Returned mail"));
        relay.SetBody({QStringLiteral("This message could not be delivered."), QString(),
                       QStringLiteral(".")});
        relay.OnEMailProcessed = [this](TSmtpRelayServer*, int index, int err) {
            EXPECT_FALSE(results.count(index)) << "recipient " << index << " reported twice";
            results[index] = err;
        };
        relay.OnFinished = [this](TSmtpRelayServer*, bool aborted) { finished.push_back(aborted); };
    }
    void Run(const QStringList& recipients, int connections) {
        relay.SetRecipients(recipients);
        relay.SetConnections(connections);
        relay.StartRelay();
        ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }, 30000));
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(finished.size(), 1u);
    }

    static inline std::unique_ptr<MailExchangerPeers> s_peers;
    TSmtpRelayServer relay;
    std::map<int, int> results;
    std::vector<bool> finished;
};

} // namespace

TEST_F(RelayIntegration, SilentServerThenGoodServerOverOneConnection) {
    const int before = DeliveredFiles();
    Run({QStringLiteral("a@silent.example"), QStringLiteral("b@good.example")}, 1);
    EXPECT_EQ(results, (std::map<int, int>{{0, -2}, {1, 0}}));
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_EQ(DeliveredFiles(), before + 1);
}

TEST_F(RelayIntegration, EachBehaviourGivesItsCode) {
    Run({QStringLiteral("a@good.example"), QStringLiteral("b@reject.example"),
         QStringLiteral("c@greet554.example"), QStringLiteral("d@nodata.example"),
         QStringLiteral("e@alias.example"), QStringLiteral("f@unknown.example"),
         QStringLiteral("g@nohost.example"), QStringLiteral("h@Good.Example"),
         QStringLiteral("i@good.example.")},
        4);
    EXPECT_EQ(results, (std::map<int, int>{{0, 0},
                                           {1, 500},   // the sink's refusal of RCPT
                                           {2, 500},   // the sink's refusal of the greeting
                                           {3, 0},     // no MX: the domain is its own exchange
                                           {4, -1},    // first answer is not an MX record
                                           {5, -1},    // no such domain
                                           {6, 11001}, // the exchange has no address
                                           {7, 0},
                                           {8, -1}})); // a final dot is not an address
}

// Replies that never end, at full speed or at a crawl, cannot hold a session: one reply has
// bounds, and a step has its deadline, which no continuation line moves. The run ends a little
// after one time-out with a result for each; the crawling server is still told QUIT.
TEST_F(RelayIntegration, RepliesWithoutEndAreLeftWithinTheTimeOut) {
    constexpr int kTimeOut = 2;
    relay.SetTimeOut(kTimeOut);
    relay.SetRecipients({QStringLiteral("a@endless-greeting.example"),
                         QStringLiteral("b@endless-helo.example"),
                         QStringLiteral("c@slow-greeting.example")});
    relay.SetConnections(3);
    relay.StartRelay();
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }, (kTimeOut + 5) * 1000))
        << "a server without a last reply line held the run";
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(results, (std::map<int, int>{{0, 500}, {1, 500}, {2, RelayResult::SmtpTimeout}}));
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_TRUE(WaitUntil([] { return SinkLog("127.0.0.16").contains("heard QUIT"); }));
}

// A greeting that is no reply ends the session at once, and the server, still connected, is
// told QUIT before the close, as after a time-out.
TEST_F(RelayIntegration, AnUnreadableGreetingIsAnsweredWithQuit) {
    Run({QStringLiteral("a@garbled.example")}, 1);
    EXPECT_EQ(results, (std::map<int, int>{{0, 500}}));
    EXPECT_TRUE(WaitUntil([] { return SinkLog("127.0.0.20").contains("heard QUIT"); }));
}

// A server's own code is its result; a connection dropped once the server had the whole
// message may have delivered it, and says so; a refused greeting is answered with QUIT. The
// message is longer than a network takes unread, so the server that drops after its 354
// cannot have had it whole.
TEST_F(RelayIntegration, ResultsSayWhatTheServerDid) {
    QStringList body;
    for (int i = 0; i < 20000; ++i)
        body << QString(70, u'a') + QString::number(i);
    relay.SetBody(body);
    Run({QStringLiteral("a@greet421.example"), QStringLiteral("b@drop354.example"),
         QStringLiteral("c@dropdata.example"), QStringLiteral("d@greet554.example")},
        4);
    EXPECT_EQ(results, (std::map<int, int>{{0, 421},
                                           {1, 10004}, // closed before the message was whole
                                           {2, RelayResult::Unconfirmed},
                                           {3, 500}}));
    EXPECT_TRUE(WaitUntil([] { return SinkLog("127.0.0.12").contains("heard QUIT"); }));
}

TEST_F(RelayIntegration, SilentDnsServerIsLeftForTheNextOne) {
    QUdpSocket blackHole; // takes every question and answers none
    ASSERT_TRUE(blackHole.bind(QHostAddress(QStringLiteral("127.0.0.53")), 53));
    relay.SetDns(QStringLiteral("127.0.0.53 127.0.0.1"));
    Run({QStringLiteral("a@good.example")}, 1);
    EXPECT_EQ(results, (std::map<int, int>{{0, 0}}));
    EXPECT_TRUE(blackHole.hasPendingDatagrams());
}

TEST_F(RelayIntegration, SystemResolverConfigurationNamesTheServer) {
    relay.SetDns(QString());
    Run({QStringLiteral("a@good.example")}, 1);
    EXPECT_EQ(relay.DnsServers(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(results, (std::map<int, int>{{0, 0}}));
}

TEST_F(RelayIntegration, AbortReportsTakenRecipientsOnly) {
    relay.SetTimeOut(30);
    relay.SetRecipients({QStringLiteral("a@silent.example"), QStringLiteral("b@good.example")});
    relay.SetConnections(1);
    relay.StartRelay();
    // Recipient a is taken once its session is connected to the silent exchanger.
    ASSERT_TRUE(
        WaitUntil([] { return NetPeers::HasConnectionTo(QStringLiteral("127.0.0.13"), 25); }));
    relay.AbortRelay();
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(results, (std::map<int, int>{{0, -8}}));
    EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(RelayIntegration, ManyRecipientsOverSeveralConnections) {
    const int before = DeliveredFiles();
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("user%1@good.example").arg(i);
    Run(many, 6);
    ASSERT_EQ(results.size(), 60u);
    for (auto [index, err] : results)
        EXPECT_EQ(err, 0) << index;
    EXPECT_EQ(DeliveredFiles(), before + 60);
}

int main(int argc, char** argv) {
    g_refusedNamespace = NetPeers::EnterPrivateNetwork(argc, argv, "QOR_TRANSPORT_IN_NETNS");
    QCoreApplication app(argc, argv);
    return QorTest::RunGoogleTests(argc, argv);
}
