// The relay against real peers in a private network namespace: dnsmasq answers the MX
// questions on 127.0.0.1:53 and Postfix's smtp-sink plays mail exchangers on port 25 of other
// loopback addresses, one per behaviour.
#include "DnsQuery.h"
#include "NetPeers.h"
#include "SmtpRelayServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <map>

using TransportTest::Spin;
using TransportTest::WaitUntil;

namespace {

QString g_skipReason;

const char* const kDnsmasqConf = R"(no-resolv
no-hosts
listen-address=127.0.0.1
bind-interfaces
port=53
local=/example/
mx-host=good.example,mx.good.example,10
host-record=mx.good.example,127.0.0.10
mx-host=reject.example,mx.reject.example,10
host-record=mx.reject.example,127.0.0.11
mx-host=greet554.example,mx.greet554.example,10
host-record=mx.greet554.example,127.0.0.12
mx-host=silent.example,mx.silent.example,10
host-record=mx.silent.example,127.0.0.13
mx-host=nohost.example,mx.nohost.example,10
host-record=nodata.example,127.0.0.10
cname=alias.example,good.example
)";

class RelayIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!g_skipReason.isEmpty())
            return;
        const QString dnsmasq = NetPeers::FindTool(QStringLiteral("dnsmasq"));
        const QString sink = NetPeers::FindTool(QStringLiteral("smtp-sink"));
        if (dnsmasq.isEmpty() || sink.isEmpty()) {
            g_skipReason = QStringLiteral("dnsmasq or smtp-sink is not installed");
            return;
        }
        s_dir = new QTemporaryDir;
        QFile conf(s_dir->filePath(QStringLiteral("dnsmasq.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(kDnsmasqConf);
        conf.close();
        QDir(s_dir->path()).mkdir(QStringLiteral("mail"));
        auto& p = Peers();
        p.push_back(NetPeers::Start(
            dnsmasq, {"--keep-in-foreground", "--conf-file=" + conf.fileName(),
                      "--pid-file=" + s_dir->filePath("dnsmasq.pid"), "--user=root"}));
        const QString dump = s_dir->filePath(QStringLiteral("mail/%M."));
        p.push_back(NetPeers::Start(sink, {"-u", "root", "-d", dump, "127.0.0.10:25", "50"}));
        p.push_back(NetPeers::Start(sink, {"-u", "root", "-f", "RCPT", "127.0.0.11:25", "10"}));
        p.push_back(NetPeers::Start(sink, {"-u", "root", "-f", "CONNECT", "127.0.0.12:25", "10"}));
        p.push_back(
            NetPeers::Start(sink, {"-u", "root", "-W", "CONNECT:60", "127.0.0.13:25", "10"}));
        for (const auto& proc : p)
            if (!proc) {
                g_skipReason = QStringLiteral("a peer program did not start");
                return;
            }
        const bool ready = NetPeers::WaitUdpTaken(QStringLiteral("127.0.0.1"), 53) &&
                           NetPeers::WaitTcp(QStringLiteral("127.0.0.10"), 25) &&
                           NetPeers::WaitTcp(QStringLiteral("127.0.0.11"), 25) &&
                           NetPeers::WaitTcp(QStringLiteral("127.0.0.12"), 25) &&
                           NetPeers::WaitTcp(QStringLiteral("127.0.0.13"), 25);
        ASSERT_TRUE(ready) << "the peers did not come up";
    }
    static void TearDownTestSuite() {
        Peers().clear(); // kills every peer
        delete s_dir;
        s_dir = nullptr;
    }
    static std::vector<NetPeers::Process>& Peers() {
        static std::vector<NetPeers::Process> peers;
        return peers;
    }
    static int DeliveredFiles() {
        return int(QDir(s_dir->filePath(QStringLiteral("mail"))).entryList(QDir::Files).size());
    }

    void SetUp() override {
        if (!g_skipReason.isEmpty())
            GTEST_SKIP() << g_skipReason.toStdString();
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
        Spin(50);
        EXPECT_EQ(finished.size(), 1u);
    }

    static inline QTemporaryDir* s_dir = nullptr;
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
                                           {1, 500},   // smtp-sink's refusal of RCPT
                                           {2, 10004}, // greeting refused, connection closed
                                           {3, 0},     // no MX: the domain is its own exchange
                                           {4, -1},    // first answer is not an MX record
                                           {5, -1},    // no such domain
                                           {6, 11001}, // the exchange has no address
                                           {7, 0},
                                           {8, -1}})); // a final dot is not an address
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
    Spin(300);
    relay.AbortRelay();
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }));
    Spin(50);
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
    g_skipReason = NetPeers::EnterPrivateNetwork(argc, argv, "QOR_TRANSPORT_IN_NETNS");
    if (!g_skipReason.isEmpty())
        std::fprintf(stderr, "transport integration tests skipped: %s\n", qPrintable(g_skipReason));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
