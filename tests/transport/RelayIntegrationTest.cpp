// The relay against real peers in a private network namespace: dnsmasq answers the MX
// questions on 127.0.0.1:53 and the tests' SMTP sink plays mail exchangers on port 25 of other
// loopback addresses, one per behaviour.
#include "DnsQuery.h"
#include "NetPeers.h"
#include "SmtpRelayServer.h"
#include "TestRun.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// Why the private network could not be entered; empty inside it.
QString g_refusedNamespace;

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

class RelayIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!g_refusedNamespace.isEmpty())
            return;
        const QString dnsmasq = NetPeers::FindTool(QStringLiteral("dnsmasq"));
        if (dnsmasq.isEmpty())
            s_missing << QStringLiteral("dnsmasq (package dnsmasq-base)");
        if (!NetPeers::SmtpSinkMissing().isEmpty())
            s_missing << NetPeers::SmtpSinkMissing();
        if (!s_missing.isEmpty())
            return;
        s_dir = new QTemporaryDir;
        QFile conf(s_dir->filePath(QStringLiteral("dnsmasq.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(kDnsmasqConf);
        conf.close();
        QDir(s_dir->path()).mkdir(QStringLiteral("mail"));
        const auto start = [](const QString& program, const QStringList& args) {
            const QString log = s_dir->filePath(QStringLiteral("peer%1.log").arg(Peers().size()));
            Peers().push_back(NetPeers::Start(program, args, log));
            s_logs << log;
        };
        start(dnsmasq,
              {"--keep-in-foreground", "--log-facility=-", "--conf-file=" + conf.fileName(),
               "--pid-file=" + s_dir->filePath("dnsmasq.pid"), "--user=root"});
        const auto sink = [](const char* address, const QStringList& behaviour) {
            const QString log = s_dir->filePath(QStringLiteral("peer%1.log").arg(Peers().size()));
            Peers().push_back(
                NetPeers::StartSmtpSink(QString::fromLatin1(address), 25, behaviour, log));
            s_logs << log;
            s_sinkLogs[QString::fromLatin1(address)] = log;
        };
        sink("127.0.0.10", {"--dump", s_dir->filePath(QStringLiteral("mail"))});
        sink("127.0.0.11", {"--refuse", "RCPT"});
        sink("127.0.0.12", {"--refuse-greeting"});
        sink("127.0.0.13", {"--silent"});
        sink("127.0.0.14", {"--hostile", "endless-greeting"});
        sink("127.0.0.15", {"--hostile", "endless-helo"});
        sink("127.0.0.16", {"--hostile", "slow-greeting"});
        sink("127.0.0.17", {"--hostile", "greet-421"});
        sink("127.0.0.18", {"--hostile", "drop-after-354"});
        sink("127.0.0.19", {"--hostile", "drop-after-data"});
        sink("127.0.0.20", {"--hostile", "garbled-greeting"});
        const bool started = std::all_of(Peers().begin(), Peers().end(),
                                         [](const NetPeers::Process& p) { return bool(p); });
        const QStringList sinks = s_sinkLogs.keys();
        const bool ready = started && NetPeers::WaitUdpTaken(QStringLiteral("127.0.0.1"), 53) &&
                           std::all_of(sinks.begin(), sinks.end(), [](const QString& address) {
                               return NetPeers::WaitTcp(address, 25);
                           });
        if (!ready)
            s_notStarted = QStringLiteral("the peers did not come up; their logs:\n") + PeerLogs();
    }
    // What dnsmasq and the sinks wrote, one block per peer.
    static QString PeerLogs() {
        QString text;
        for (const QString& path : std::as_const(s_logs)) {
            QFile log(path);
            text += QStringLiteral("--- %1\n").arg(QFileInfo(path).fileName());
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromLocal8Bit(log.readAll());
        }
        return text;
    }
    // What the sink on this address has printed so far ("heard QUIT" for each QUIT).
    static QString SinkLog(const char* address) {
        QFile log(s_sinkLogs.value(QString::fromLatin1(address)));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }
    static void TearDownTestSuite() {
        Peers().clear(); // kills every peer
        s_logs.clear();
        s_sinkLogs.clear();
        s_missing.clear();
        s_notStarted.clear();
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
        if (!g_refusedNamespace.isEmpty())
            QOR_SKIP_UNLESS_REQUIRED(g_refusedNamespace.toStdString());
        if (!s_missing.isEmpty())
            QOR_SKIP_UNLESS_REQUIRED("not on PATH: " + s_missing.join(", ").toStdString());
        // An installed peer that does not start is a fault of this machine or of the test.
        ASSERT_TRUE(s_notStarted.isEmpty()) << s_notStarted.toStdString();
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

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QStringList s_logs;
    static inline QMap<QString, QString> s_sinkLogs; // a sink's address, its log
    static inline QStringList s_missing;
    static inline QString s_notStarted;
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
