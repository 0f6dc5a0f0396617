// The members the transport's components publish, against real peers in a private network
// namespace: dnsmasq answers on 127.0.0.1:53 and the tests' SMTP sink plays a mail exchanger on
// port 25 of other loopback addresses. This program reads few of these members itself; those
// who build on the components read them all.
#include "AsyncSocket.h"
#include "DnsPacket.h"
#include "DnsQuery.h"
#include "MailExchangerPeers.h"
#include "SmtpClient.h"
#include "TestRun.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using QorTest::PollUntil;
using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

QString g_refusedNamespace;

// The names dnsmasq answers for.
const char* const kDnsmasqRecords = R"(mx-host=good.example,mx.good.example,10
host-record=mx.good.example,127.0.0.10
host-record=nodata.example,127.0.0.10
cname=alias.example,good.example
host-record=multi.example,127.0.0.21
host-record=multi.example,127.0.0.22
host-record=multi.example,127.0.0.23
host-record=one.example,127.0.0.24
)";

const QString kAccepting = QStringLiteral("127.0.0.10");
const QString kRefusingRcpt = QStringLiteral("127.0.0.11");
const QString kRefusingGreeting = QStringLiteral("127.0.0.12");
const QString kNobody = QStringLiteral("127.0.0.14"); // nothing listens there
const std::vector<MailExchangerPeers::Sink> kSinks = {{kAccepting, {"--dump"}},
                                                      {kRefusingRcpt, {"--refuse", "RCPT"}},
                                                      {kRefusingGreeting, {"--refuse-greeting"}}};

// The state of this namespace's TCP socket from local port `port` to remote:remotePort as the
// kernel lists it in /proc/net/tcp (1 established, 4 and 5 closing, 6 TIME_WAIT), or -1 when
// there is none.
int TcpState(quint16 port, const QString& remote, quint16 remotePort) {
    const QByteArray local = ':' + NetPeers::TcpPort(port);
    const QByteArray peer = NetPeers::TcpEndpoint(remote, remotePort);
    for (const QList<QByteArray>& fields : NetPeers::TcpSockets())
        if (fields[1].endsWith(local) && fields[2] == peer)
            return fields[3].toInt(nullptr, 16);
    return -1;
}

class TransportInterface : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_peers = std::make_unique<MailExchangerPeers>(g_refusedNamespace, kDnsmasqRecords, kSinks);
    }
    static void TearDownTestSuite() { s_peers.reset(); }
    void SetUp() override { s_peers->RequireUp(); }

    // Everything the accepting sink says to a client that sends lines and then waits for the
    // end, taken as it comes with line mode off.
    static QByteArray WholeDialogue(const QByteArray& lines) {
        TAsyncSocket s;
        QByteArray got;
        bool closed = false;
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { got += so->ReceiveString(); };
        s.OnSessionClosed = [&](TCustomAsyncSocket*, int) { closed = true; };
        s.SetAddr(kAccepting);
        s.SetPort(QStringLiteral("25"));
        s.Connect();
        if (!WaitUntil([&] { return s.State() == wsConnected; }))
            return {};
        s.SendString(lines);
        WaitUntil([&] { return closed; });
        return got;
    }

    static inline std::unique_ptr<MailExchangerPeers> s_peers;
};

// Each request of the SMTP client as the sink answers it: the request type it reports, its
// result and the code of the last reply line.
TEST_F(TransportInterface, SmtpRequestsReportTheirTypeResultAndLastCode) {
    enum class Call { Connect, OpenSession, Helo, MailFrom, RcptTo, Rset, Quit };
    struct Step {
        Call call;
        TSmtpRequest rq;
        int error;
        int statusCode;
    };
    const struct {
        const char* what;
        QString host;
        std::vector<Step> steps;
    } cases[] = {
        {"RSET ends the transaction: a second MAIL FROM is taken",
         kAccepting,
         {{Call::Connect, rqConnect, 0, 220},
          {Call::Helo, rqHelo, 0, 250},
          {Call::MailFrom, rqMailFrom, 0, 250},
          {Call::Rset, rqRset, 0, 250},
          {Call::MailFrom, rqMailFrom, 0, 250},
          {Call::RcptTo, rqRcptTo, 0, 250},
          {Call::Quit, rqQuit, 0, 221}}},
        {"RSET after a refused recipient",
         kRefusingRcpt,
         {{Call::OpenSession, rqConnect, 0, 250},
          {Call::MailFrom, rqMailFrom, 0, 250},
          {Call::RcptTo, rqRcptTo, 500, 500},
          {Call::Rset, rqRset, 0, 250},
          {Call::Quit, rqQuit, 0, 221}}},
        {"a refused greeting", kRefusingGreeting, {{Call::Connect, rqConnect, 500, 500}}},
        {"nobody listens", kNobody, {{Call::OpenSession, rqConnect, 10061, 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSmtpClient client;
        client.Host = c.host;
        client.Port = QStringLiteral("25");
        client.SignOn = QStringLiteral("qor.test");
        client.FromName = QStringLiteral("me@qor.test");
        client.RcptName = QStringList{QStringLiteral("you@good.example")};
        std::vector<std::pair<TSmtpRequest, int>> done;
        client.OnRequestDone = [&](TCustomSmtpClient*, TSmtpRequest rq, int e) {
            done.emplace_back(rq, e);
        };
        for (const Step& step : c.steps) {
            done.clear();
            switch (step.call) {
            case Call::Connect:
                client.Connect();
                break;
            case Call::OpenSession:
                client.OpenSession();
                break;
            case Call::Helo:
                client.Helo();
                break;
            case Call::MailFrom:
                client.MailFrom();
                break;
            case Call::RcptTo:
                client.RcptTo();
                break;
            case Call::Rset:
                client.Rset();
                break;
            case Call::Quit:
                client.Quit();
                break;
            }
            ASSERT_TRUE(WaitUntil([&] { return !done.empty(); })) << int(step.rq);
            EXPECT_EQ(done.front(), std::make_pair(step.rq, step.error))
                << client.LastResponse().toStdString();
            EXPECT_EQ(client.RqType(), step.rq);
            EXPECT_EQ(client.StatusCode(), step.statusCode) << client.LastResponse().toStdString();
        }
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(done.size(), 1u);
    }
}

// The files given to the client, trimmed and without blank lines, are what EmailFiles reads
// back and what the message carries as attachments.
TEST_F(TransportInterface, EmailFilesAreTheAttachmentsSent) {
    QTemporaryDir files;
    const QString a = files.filePath(QStringLiteral("a.txt"));
    const QString b = files.filePath(QStringLiteral("b.bin"));
    for (const QString& name : {a, b}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("attached\n");
    }
    const struct {
        const char* what;
        QStringList given;
        QStringList kept;
    } cases[] = {
        {"none", {}, {}},
        {"one", {a}, {a}},
        {"two among blanks",
         {QStringLiteral("  ") + a + QStringLiteral(" "), QString(), b},
         {a, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSmtpClient client;
        client.SetEmailFiles(c.given);
        EXPECT_EQ(client.EmailFiles(), c.kept);
        client.Host = kAccepting;
        client.Port = QStringLiteral("25");
        client.SignOn = QStringLiteral("qor.test");
        client.FromName = QStringLiteral("me@qor.test");
        client.RcptName = QStringList{QStringLiteral("you@good.example")};
        client.OnGetData = [](TCustomSmtpClient*, int lineNum, QString& line, bool& more) {
            more = lineNum == 1;
            line = QStringLiteral("text");
        };
        std::vector<int> done;
        client.OnRequestDone = [&](TCustomSmtpClient*, TSmtpRequest, int e) { done.push_back(e); };
        const qsizetype before = s_peers->DeliveredFiles().size();
        for (const auto& request : {&TCustomSmtpClient::OpenSession,
                                    &TCustomSmtpClient::MailMessage, &TCustomSmtpClient::Quit}) {
            done.clear();
            (client.*request)();
            ASSERT_TRUE(WaitUntil([&] { return !done.empty(); }));
            ASSERT_EQ(done, std::vector<int>{0});
        }
        ASSERT_TRUE(PollUntil([&] { return s_peers->DeliveredFiles().size() == before + 1; }));
        QFile message(s_peers->DeliveredFiles().last());
        ASSERT_TRUE(message.open(QIODevice::ReadOnly));
        const QByteArray text = message.readAll();
        EXPECT_EQ(text.count("Content-Disposition: attachment;"), c.kept.size());
        for (const QString& name : c.kept)
            EXPECT_TRUE(text.contains("filename=\"" + QFileInfo(name).fileName().toLatin1() + '"'));
    }
}

// In line mode each event hands out one piece ending in LineEnd, whatever LineEnd is; with an
// empty LineEnd, as with line mode off, the data comes as it arrives. Nothing is lost or added.
TEST_F(TransportInterface, LineModeSplitsAtTheLineEndSet) {
    const QByteArray commands = "EHLO qor.test\r\nQUIT\r\n";
    const QByteArray whole = WholeDialogue(commands);
    ASSERT_TRUE(whole.startsWith("220 ") && whole.endsWith("221 Bye\r\n")) << whole.constData();
    const struct {
        bool lineMode;
        QByteArray lineEnd;
    } cases[] = {{true, "\r\n"}, {true, "\n"}, {true, " "},
                 {true, "sink"}, {true, ""},   {false, "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineEnd.toStdString());
        TAsyncSocket s;
        EXPECT_EQ(s.LineEnd(), "\r\n"); // the default
        s.SetLineMode(c.lineMode);
        s.SetLineEnd(c.lineEnd);
        EXPECT_EQ(s.LineMode(), c.lineMode);
        EXPECT_EQ(s.LineEnd(), c.lineEnd);
        QList<QByteArray> pieces;
        bool closed = false;
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { pieces << so->ReceiveString(); };
        s.OnSessionClosed = [&](TCustomAsyncSocket*, int) { closed = true; };
        s.SetAddr(kAccepting);
        s.SetPort(QStringLiteral("25"));
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsConnected; }));
        s.SendString(commands);
        ASSERT_TRUE(WaitUntil([&] { return closed; }));
        EXPECT_EQ(pieces.join(), whole);
        if (!c.lineMode || c.lineEnd.isEmpty())
            continue;
        const qsizetype ends = whole.count(c.lineEnd);
        const bool rest = !whole.endsWith(c.lineEnd);
        EXPECT_EQ(pieces.size(), ends + (rest ? 1 : 0));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const bool last = i == pieces.size() - 1;
            EXPECT_EQ(pieces[i].indexOf(c.lineEnd),
                      last && rest ? -1 : pieces[i].size() - c.lineEnd.size())
                << pieces[i].constData();
        }
    }
}

// ReadCount grows by every byte received, however the handler reads them, and also by those
// thrown away when there is no handler; it starts again at 0 after the close.
TEST_F(TransportInterface, ReadCountIsTheBytesReceivedSinceTheConnectionOpened) {
    const QByteArray commands = "EHLO qor.test\r\nQUIT\r\n";
    const QByteArray whole = WholeDialogue(commands);
    ASSERT_FALSE(whole.isEmpty());
    enum class Reading { OneByte, SevenBytes, AllWaiting, Lines, NoHandler };
    for (const Reading reading : {Reading::OneByte, Reading::SevenBytes, Reading::AllWaiting,
                                  Reading::Lines, Reading::NoHandler}) {
        SCOPED_TRACE(int(reading));
        TAsyncSocket s;
        QByteArray got;
        qint64 countAtClose = -1;
        if (reading == Reading::Lines)
            s.SetLineMode(true);
        if (reading != Reading::NoHandler)
            s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) {
                if (reading == Reading::OneByte || reading == Reading::SevenBytes) {
                    char buffer[7];
                    const int n = so->Receive(buffer, reading == Reading::OneByte ? 1 : 7);
                    if (n > 0)
                        got.append(buffer, n);
                } else {
                    got += so->ReceiveString();
                }
                EXPECT_EQ(so->ReadCount(), got.size());
            };
        s.OnSessionClosed = [&](TCustomAsyncSocket* so, int) { countAtClose = so->ReadCount(); };
        s.SetAddr(kAccepting);
        s.SetPort(QStringLiteral("25"));
        EXPECT_EQ(s.ReadCount(), 0);
        s.Connect();
        ASSERT_TRUE(WaitUntil([&] { return s.State() == wsConnected; }));
        s.SendString(commands);
        ASSERT_TRUE(WaitUntil([&] { return countAtClose >= 0; }));
        EXPECT_EQ(countAtClose, whole.size());
        if (reading != Reading::NoHandler) {
            EXPECT_EQ(got, whole);
        }
        EXPECT_EQ(s.ReadCount(), 0);
    }

    // A datagram counts whole: the MX question to dnsmasq and its answer.
    TAsyncSocket udp;
    QByteArray answer;
    udp.OnDataAvailable = [&](TCustomAsyncSocket* so, int) {
        char buffer[DnsPacket::MaxDatagram];
        sockaddr_in from{};
        const int n = so->ReceiveFrom(buffer, sizeof(buffer), from);
        if (n > 0)
            answer.append(buffer, n);
    };
    udp.SetProto(QStringLiteral("udp"));
    udp.SetAddr(QStringLiteral("127.0.0.1"));
    udp.SetPort(QStringLiteral("53"));
    udp.Connect();
    const QByteArray question = DnsPacket::BuildMxQuery(7, "good.example");
    udp.Send(question.constData(), int(question.size()));
    ASSERT_TRUE(WaitUntil([&] { return !answer.isEmpty(); }));
    EXPECT_GT(answer.size(), question.size());
    EXPECT_EQ(udp.ReadCount(), answer.size());
}

// DnsResultList holds every address a look-up found (DnsResult is its first), and nothing of
// an earlier look-up.
TEST_F(TransportInterface, DnsResultListHoldsEveryAddressFound) {
    const struct {
        const char* name;
        bool reverse;
        int error;
        QStringList addresses; // in any order
    } cases[] = {
        {"multi.example", false, 0, {"127.0.0.21", "127.0.0.22", "127.0.0.23"}},
        {"one.example", false, 0, {"127.0.0.24"}},
        {"unknown.example", false, 11001, {}},
        {"127.0.0.25", false, 0, {"127.0.0.25"}},
        {"127.0.0.24", true, 0, {"one.example"}},
        {"multi.example", false, 0, {"127.0.0.21", "127.0.0.22", "127.0.0.23"}},
    };
    TAsyncSocket s; // one socket for all: each look-up starts afresh
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> done;
        s.OnDnsLookupDone = [&](TCustomAsyncSocket*, int e) { done.push_back(e); };
        c.reverse ? s.ReverseLookup(QString::fromLatin1(c.name))
                  : s.DnsLookup(QString::fromLatin1(c.name));
        ASSERT_TRUE(WaitUntil([&] { return !done.empty(); }));
        EXPECT_EQ(done, std::vector<int>{c.error});
        QStringList found = s.DnsResultList();
        EXPECT_EQ(s.DnsResult(), found.value(0));
        found.sort();
        EXPECT_EQ(found, c.addresses);
    }
}

// The MX query's reply length is -1 from the moment a query leaves until its reply is taken;
// then the reply buffer holds that many bytes, the reply to the query in the query buffer.
TEST_F(TransportInterface, ReplyLengthIsMinusOneWhileAQueryIsPending) {
    QUdpSocket blackHole; // takes every question and answers none
    ASSERT_TRUE(blackHole.bind(QHostAddress(QStringLiteral("127.0.0.53")), 53));
    const struct {
        const char* domain;
        const char* server;
        int responseCode; // -1: no answer comes
        int mxCount;
        int answerCount;
    } cases[] = {
        {"good.example", "127.0.0.1", 0, 1, 1},
        {"alias.example", "127.0.0.1", 0, 1, 2}, // the alias, then the exchange
        {"nodata.example", "127.0.0.1", 0, 0, 0},
        {"unknown.example", "127.0.0.1", 3, 0, 0},
        {"good.example", "127.0.0.53", -1, 0, 0},
    };
    TDnsQuery query;
    EXPECT_EQ(query.ReplyLength(), 0); // no query yet
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + " at " + c.server);
        std::vector<int> done;
        query.OnRequestDone = [&](TDnsQuery*, int e) { done.push_back(e); };
        query.SetAddr(QString::fromLatin1(c.server));
        query.LookupMX(QString::fromLatin1(c.domain));
        EXPECT_EQ(query.ReplyLength(), -1);
        EXPECT_TRUE(query.ReplyBuffer().isEmpty());
        EXPECT_EQ(query.QueryBuffer(), DnsPacket::BuildMxQuery(query.ID(), c.domain));
        if (c.responseCode < 0) {
            ASSERT_TRUE(WaitUntil([&] { return blackHole.hasPendingDatagrams(); }));
            ASSERT_TRUE(RunUntilIdle());
            EXPECT_TRUE(done.empty());
            EXPECT_EQ(query.ReplyLength(), -1);
            query.Cancel();
            EXPECT_EQ(query.ReplyLength(), 0);
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return !done.empty(); }));
        EXPECT_EQ(done, std::vector<int>{0});
        EXPECT_EQ(query.ResponseCode(), c.responseCode);
        EXPECT_GE(query.ReplyLength(), query.QueryBuffer().size());
        EXPECT_EQ(query.ReplyBuffer().size(), query.ReplyLength());
        EXPECT_EQ(query.ReplyBuffer().left(2), query.QueryBuffer().left(2)); // the same ID
        EXPECT_EQ(query.AnswerCount(), c.answerCount);
        EXPECT_EQ(query.MxCount(), c.mxCount);
        EXPECT_EQ(query.AddressCount(), 0); // an MX answer carries no address records
    }
}

// How the connection ends when it is closed follows LingerOnOff and LingerTimeout, set before
// the connection opens or while it is open; Abort always ends it in order. An orderly end
// leaves this side in TIME_WAIT once the sink has closed too; a reset leaves nothing at once.
TEST_F(TransportInterface, LingerDecidesHowTheConnectionEnds) {
    using Linger = std::optional<std::pair<TSocketLingerOnOff, int>>;
    const struct {
        const char* what;
        Linger before, during;
        bool abort;
        bool reset;
    } cases[] = {
        {"the default: on, 0 s", {}, {}, false, true},
        {"off", {{wsLingerOff, 0}}, {}, false, false},
        {"not set", {{wsLingerNoSet, 0}}, {}, false, false},
        {"on, 1 s", {{wsLingerOn, 1}}, {}, false, false},
        {"off while connected", {}, {{wsLingerOff, 0}}, false, false},
        {"on, 0 s while connected", {{wsLingerOff, 0}}, {{wsLingerOn, 0}}, false, true},
        {"not set while connected keeps what was set", {}, {{wsLingerNoSet, 0}}, false, true},
        {"abort", {}, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TAsyncSocket s;
        EXPECT_EQ(s.LingerOnOff(), wsLingerOn);
        EXPECT_EQ(s.LingerTimeout(), 0);
        const auto set = [&s](const Linger& linger) {
            if (!linger)
                return;
            s.SetLingerOnOff(linger->first);
            s.SetLingerTimeout(linger->second);
            EXPECT_EQ(s.LingerOnOff(), linger->first);
            EXPECT_EQ(s.LingerTimeout(), linger->second);
        };
        set(c.before);
        QByteArray greeting;
        s.OnDataAvailable = [&](TCustomAsyncSocket* so, int) { greeting += so->ReceiveString(); };
        s.SetAddr(kAccepting);
        s.SetPort(QStringLiteral("25"));
        s.Connect();
        // Nothing may be left unread, or the system resets the connection whatever is set.
        ASSERT_TRUE(WaitUntil([&] { return greeting.endsWith("\r\n"); }));
        set(c.during);
        const quint16 port = s.LocalPortText().toUShort();
        ASSERT_EQ(TcpState(port, kAccepting, 25), 1);
        // Closed without shutting the sending side first: that would let the sink close its
        // side before the socket does, and a connection both sides have ended is not reset.
        c.abort ? s.Abort() : s.CloseWithError(false, 0);
        EXPECT_EQ(s.LingerOnOff(), wsLingerOn); // the defaults are back after every close
        EXPECT_EQ(s.LingerTimeout(), 0);
        if (c.reset)
            EXPECT_EQ(TcpState(port, kAccepting, 25), -1);
        else
            EXPECT_TRUE(PollUntil([&] { return TcpState(port, kAccepting, 25) == 6; }))
                << TcpState(port, kAccepting, 25);
    }
    // A time-out is 0 to 65535 seconds: below 0 the system would wait on close without end.
    TAsyncSocket s;
    for (const auto& [given, kept] : {std::pair{-1, 0}, {70000, 65535}, {65535, 65535}}) {
        s.SetLingerTimeout(given);
        EXPECT_EQ(s.LingerTimeout(), kept) << given;
    }
}

} // namespace

int main(int argc, char** argv) {
    g_refusedNamespace = NetPeers::EnterPrivateNetwork(argc, argv, "QOR_TRANSPORT_IN_NETNS");
    QCoreApplication app(argc, argv);
    return QorTest::RunGoogleTests(argc, argv);
}
