// The relay against in-process peers on loopback addresses: one result per recipient taken,
// whatever the peers do, and a finished event for every run.
#include "FakeDns.h"
#include "ScriptedPeer.h"
#include "SmtpRelayServer.h"
#include "SmtpThread.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// A listener that completes the handshake and then never says a word.
ScriptedPeer::Script Silent() {
    // Because ScriptedPeer writes nothing for an empty answer, and SetUp gives this peer an empty
    // greeting, a connection to it never receives a single byte.
    return [](ScriptedPeer&, const QByteArray&) { return QByteArray(); };
}

// Holds two SMTP peers on different loopback addresses that share one port, plus a FakeDns whose
// records send each test domain to one of those addresses. The relay points at the FakeDns port
// and the shared SMTP port, so every look-up and connection stays on this machine. results and
// finished gather the callbacks for the checks.
class RelayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // good listens on port 0, so the system picks the port. A zero here means its listen
        // failed, and every later peer reuses this port on another address.
        ASSERT_TRUE(good.Port() != 0);
        // The mail exchangers share one port on different loopback addresses.
        silent = std::make_unique<ScriptedPeer>(QByteArray(), Silent(), QHostAddress("127.0.0.3"),
                                                good.Port());
        // Port() is 0 when listen failed. Equality shows that the silent peer really holds the
        // shared port on 127.0.0.3.
        ASSERT_EQ(silent->Port(), good.Port());
        // Each Kind gives a domain one of the outcomes tested below: an exchanger address, a name
        // that does not exist, an alias, an unreadable answer, or no answer at all.
        dns.Set("good.test", FakeDns::Kind::Mx, "127.0.0.2");
        dns.Set("silent.test", FakeDns::Kind::Mx, "127.0.0.3");
        dns.Set("nxdomain.test", FakeDns::Kind::NxDomain);
        dns.Set("alias.test", FakeDns::Kind::Cname, "good.test");
        dns.Set("broken.test", FakeDns::Kind::Malformed);
        dns.Set("quiet.test", FakeDns::Kind::Silent);
        relay.From = QStringLiteral("qor@sender.test");
        relay.HeaderFrom = QStringLiteral("Qor <qor@sender.test>");
        relay.Signon = QStringLiteral("sender.test");
        // FakeDns listens on a port of its own, so the name server's address and its port are set
        // apart.
        relay.SetDns(QStringLiteral("127.0.0.1"));
        relay.DnsPort = QString::number(dns.Port());
        // All peers share this port, so which peer a message reaches depends only on the address
        // the DNS record gives.
        relay.SmtpPort = QString::number(good.Port());
        // One second keeps the silent-server cases short. Tests that need another bound set their
        // own.
        relay.SetTimeOut(1);
        relay.SetBody({QStringLiteral("Your message was refused.")});
        // Results are kept in arrival order. Results() later turns them into a map and flags any
        // index that comes twice.
        relay.OnEMailProcessed = [this](TSmtpRelayServer*, int index, int err) {
            results.push_back({index, err});
        };
        // The whole vector is compared in the tests, so a second finished event for one run would
        // show up.
        relay.OnFinished = [this](TSmtpRelayServer*, bool aborted) { finished.push_back(aborted); };
    }
    // Starts one run over the recipients with the given number of connections, then waits up to 15
    // s for its finished event.
    void Run(const QStringList& recipients, int connections = 1) {
        relay.SetRecipients(recipients);
        relay.SetConnections(connections);
        relay.StartRelay();
        // The wait is for the finished event, not for a result count, so runs that report fewer
        // results than recipients still end here.
        ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }, 15000));
        // Draining the event loop after the end lets any late callback land in results or finished
        // before the caller checks them.
        ASSERT_TRUE(RunUntilIdle()); // what must not follow the end would have come by now
    }
    // A plain map assignment would quietly keep only the last value of a repeated index. The
    // EXPECT_FALSE reports the repeat before the value is overwritten.
    std::map<int, int> Results() const {
        std::map<int, int> m;
        for (auto [index, err] : results) {
            EXPECT_FALSE(m.count(index)) << "recipient " << index << " reported twice";
            m[index] = err;
        }
        return m;
    }

    // Standard accepts every command. Port 0 asks for a free port, which SetUp then hands to the
    // other peers.
    ScriptedPeer good{"220 good\r\n", ScriptedPeer::Standard, QHostAddress("127.0.0.2")};
    // A pointer because it can only be built in SetUp, once good's port is known.
    std::unique_ptr<ScriptedPeer> silent;
    FakeDns dns;
    TSmtpRelayServer relay;
    std::vector<std::pair<int, int>> results;
    std::vector<bool> finished;
};

} // namespace

// 2500 characters split into 998 + 998 + 504. In the second string, CR LF, a lone CR and a lone LF
// each end a line, and the trailing LF leaves an empty last line. That gives 3 + 4 = 7 lines.
TEST(TransportRelaySession, LongLinesAreSplitAtTheSmtpLimit) {
    QStringList lines{QString(2500, u'a'), QStringLiteral("next\r\nand\rlast\n")};
    TSmtpThread::SplitLongLines(lines);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0].size(), 998);
    EXPECT_EQ(lines[1].size(), 998);
    EXPECT_EQ(lines[2].size(), 504);
    EXPECT_EQ(lines.mid(3), (QStringList{"next", "and", "last", ""}));
}

TEST(TransportRelay, PropertiesAndRefusedStarts) {
    // Every name server named here is a loopback address, asked on the port of a peer that
    // never answers: the runs started below send nothing beyond this machine.
    FakeDns sink;
    TSmtpRelayServer relay;
    relay.DnsPort = QString::number(sink.Port());
    // A time-out of 0 reads back as 60, and a negative connection count as 1.
    relay.SetTimeOut(0);
    EXPECT_EQ(relay.TimeOut(), 60);
    relay.SetConnections(-3);
    EXPECT_EQ(relay.Connections(), 1);
    // With From still empty, StartRelay throws before any name server is chosen.
    try {
        relay.StartRelay();
        FAIL();
    } catch (const TSmtpRelayServerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("FROM property is empty"));
    }
    relay.From = QStringLiteral("a@b.test");
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("resolv.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // The start below still throws, so neither the IPv6 entry nor the host name counts as a usable
    // server. The comment and search lines are passed over.
    conf.write("# none here\nnameserver ::1\nsearch example\nnameserver dns.example\n");
    conf.close();
    relay.ResolvConfPath = conf.fileName();
    try {
        relay.StartRelay();
        FAIL();
    } catch (const TSmtpRelayServerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No DNS SERVER Available"));
    }
    // A refused start leaves the relay idle.
    EXPECT_FALSE(relay.Busy());
    ASSERT_TRUE(conf.open(QIODevice::Append));
    // Appending one IPv4 nameserver lets the start go through, and DnsServers then lists that
    // address alone.
    conf.write("nameserver 127.0.0.153\n");
    conf.close();
    relay.SetRecipients({QStringLiteral("x@y.test")});
    relay.SetTimeOut(5);
    relay.StartRelay();
    EXPECT_EQ(relay.DnsServers(), QStringList{QStringLiteral("127.0.0.153")});
    EXPECT_TRUE(relay.Busy());
    // While busy, both setters throw, and the time-out of 5 stays as it was.
    EXPECT_THROW(relay.SetTimeOut(3), TSmtpRelayServerException);
    EXPECT_THROW(relay.SetRecipients({}), TSmtpRelayServerException);
    EXPECT_EQ(relay.TimeOut(), 5);
    relay.AbortRelay();
    // The list is split on blanks, so the leading, trailing and doubled blanks give no entries,
    // and the host name is dropped as in the file.
    relay.SetDns(QStringLiteral("  127.0.0.1   127.0.0.154 dns.example  "));
    relay.StartRelay();
    EXPECT_EQ(relay.DnsServers(), (QStringList{"127.0.0.1", "127.0.0.154"}));
    relay.AbortRelay();
}

TEST_F(RelayFixture, EmptyRecipientListStillFinishes) {
    relay.SetRecipients({});
    relay.StartRelay();
    // Even with nothing to do, the finished event is not raised inside StartRelay; it comes later
    // from the event loop, with aborted false.
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_FALSE(relay.Busy());
}

TEST_F(RelayFixture, RefusedAddressesGetMinusOneWithoutTraffic) {
    // Missing or doubled @, empty local part or domain, blank, CR LF with a command, angle
    // brackets, a 65-character local part, an empty label and a control character.
    const QStringList bad{
        QStringLiteral("no-at-sign.test"),      QStringLiteral("two@@good.test"),
        QStringLiteral("a@b@good.test"),        QStringLiteral("user@"),
        QStringLiteral("@good.test"),           QStringLiteral("sp ace@good.test"),
        QStringLiteral("x@good.test>\r\nDATA"), QStringLiteral("<x@good.test>"),
        QString(65, u'a') + "@good.test",       QStringLiteral("x@bad..test"),
        QStringLiteral("x@bad_\x01.test"),      QStringLiteral("nul\0@good.test")};
    // With three connections at once, each index must still be reported exactly once.
    Run(bad, 3);
    std::map<int, int> expected;
    for (int i = 0; i < bad.size(); ++i)
        expected[i] = -1;
    EXPECT_EQ(Results(), expected);
    // No query and no connection means each address is refused before any look-up.
    EXPECT_EQ(dns.queries, 0);
    EXPECT_EQ(good.connections, 0);
}

TEST_F(RelayFixture, SilentServerThenGoodOneGivesTimeoutThenDelivery) {
    // With a single connection, the first recipient waits out the one-second time-out (-2), then
    // the same slot delivers the second.
    Run({QStringLiteral("a@silent.test"), QStringLiteral("b@good.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, -2}, {1, 0}}));
    EXPECT_EQ(finished, std::vector<bool>{false});
    // The To header carries only this recipient's address.
    EXPECT_TRUE(good.data.contains("To: b@good.test\r\n"));
    EXPECT_TRUE(good.commands.contains("RCPT TO:<b@good.test>"));
}

TEST_F(RelayFixture, DnsOutcomes) {
    dns.Set("nodata.test", FakeDns::Kind::NoData); // delivered to the domain itself: none here
    Run({QStringLiteral("a@nxdomain.test"), QStringLiteral("b@alias.test"),
         QStringLiteral("c@broken.test"), QStringLiteral("d@quiet.test"),
         QStringLiteral("e@good.test")},
        5);
    const std::map<int, int> r = Results();
    EXPECT_EQ(r.at(0), -1);
    // The alias answer is a CNAME and names no exchanger. The relay does not follow it to
    // good.test, so the recipient gets -1 like the other failed look-ups, while no answer at all
    // gives -9.
    EXPECT_EQ(r.at(1), -1);
    EXPECT_EQ(r.at(2), -1);
    EXPECT_EQ(r.at(3), -9);
    EXPECT_EQ(r.at(4), 0);
}

TEST_F(RelayFixture, TwoSilentDnsServersAreBothAskedThenMinusNine) {
    // The second name server sits on the shared DNS port at another loopback address and holds no
    // records.
    FakeDns second(QHostAddress("127.0.0.4"), dns.Port());
    ASSERT_EQ(second.Port(), dns.Port());
    relay.SetDns(QStringLiteral("127.0.0.1 127.0.0.4"));
    Run({QStringLiteral("a@good.test"), QStringLiteral("b@quiet.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, -9}}));
    // good.test is answered by the first server. Only the quiet.test look-up, left unanswered by
    // the first server, goes on to the second, exactly once, before the recipient gets -9.
    EXPECT_EQ(second.queries, 1);
    EXPECT_EQ(good.connections, 1); // never sent to the first recipient's host
}

TEST_F(RelayFixture, ATruncatedAnswerWithoutExchangerSendsToTheNextNameServer) {
    // The recipients' domain is a loopback address: sent to the domain itself, a message
    // would reach this catcher without any name look-up.
    ScriptedPeer itself("220 caught\r\n", ScriptedPeer::Standard, QHostAddress::LocalHost,
                        good.Port());
    FakeDns second(QHostAddress("127.0.0.4"), dns.Port());
    ASSERT_EQ(second.Port(), dns.Port());
    const QByteArray domain = "127.0.0.1";
    // For each case: the kind and truncation flag of each server's answer, the expected result,
    // and how often the second server must be asked.
    const struct {
        const char* name;
        FakeDns::Kind first, then;
        bool firstTruncated, thenTruncated;
        int result, secondQueries;
    } cases[] = {
        {"cut, then a good answer", FakeDns::Kind::NoData, FakeDns::Kind::Mx, true, false, 0, 1},
        {"unreadable cut, then a good answer", FakeDns::Kind::Malformed, FakeDns::Kind::Mx, true,
         false, 0, 1},
        {"cut, but with its exchanger", FakeDns::Kind::Mx, FakeDns::Kind::Mx, true, false, 0, 0},
        {"cut twice", FakeDns::Kind::NoData, FakeDns::Kind::NoData, true, true, -1, 1},
        {"cut, then silence", FakeDns::Kind::NoData, FakeDns::Kind::Silent, true, false, -1, 1},
        {"not cut: the domain itself", FakeDns::Kind::NoData, FakeDns::Kind::Mx, false, false, 0,
         0}};
    // The second server is asked only when the first answer is truncated and names no exchanger. A
    // truncated answer that names one is used as it is.
    relay.SetDns(QStringLiteral("127.0.0.1 127.0.0.4"));
    for (const auto& c : cases) {
        dns.Set(domain, c.first, "127.0.0.2", c.firstTruncated);
        second.Set(domain, c.then, "127.0.0.2", c.thenTruncated);
        // The peers live across all cases, so their connection counts are taken as a baseline and
        // compared as differences.
        second.queries = 0;
        const int caught = itself.connections;
        const int delivered = good.connections;
        // Run waits for finished to be non-empty, so both vectors must be emptied first.
        results.clear();
        finished.clear();
        Run({QStringLiteral("a@127.0.0.1")});
        EXPECT_EQ(Results(), (std::map<int, int>{{0, c.result}})) << c.name;
        EXPECT_EQ(second.queries, c.secondQueries) << c.name;
        // Only an untruncated answer without an exchanger sends the message to the domain itself.
        // Every truncated case either reaches good or fails.
        const bool itselfExpected = !c.firstTruncated;
        EXPECT_EQ(itself.connections - caught, itselfExpected ? 1 : 0) << c.name;
        EXPECT_EQ(good.connections - delivered, c.result == 0 && !itselfExpected ? 1 : 0) << c.name;
    }
}

TEST_F(RelayFixture, ALongDataLivesWhileItsBytesFlowAndEndsWhenTheyStop) {
    QStringList body;
    for (int i = 0; i < 14000; ++i)
        body << QString(72, u'a') + QString::number(i);
    relay.SetBody(body);
    const struct {
        const char* name;
        bool stallAfterData;
        int result;
    } cases[] = {{"slow reader", false, 0}, {"reader that stops", true, -2}};
    for (const auto& c : cases) {
        ScriptedPeer slow(
            "220 slow\r\n",
            [stall = c.stallAfterData](ScriptedPeer& p, const QByteArray& line) {
                // Setting readPerTick to 0 at DATA makes each later tick read nothing. The relay's
                // writes then fill the small buffers and stop flowing.
                if (line == "DATA" && stall)
                    p.readPerTick = 0;
                return ScriptedPeer::Standard(p, line);
            },
            QHostAddress("127.0.0.7"), good.Port());
        // Throttle shrinks the listening socket's receive buffer and sets the per-tick read that
        // each later connection takes up.
        slow.Throttle(16 * 1024); // about 320 KB a second: the message takes about 3 s
        dns.Set("slow.test", FakeDns::Kind::Mx, "127.0.0.7");
        results.clear();
        finished.clear();
        QElapsedTimer clock;
        clock.start();
        Run({QStringLiteral("a@slow.test")});
        EXPECT_EQ(Results(), (std::map<int, int>{{0, c.result}})) << c.name;
        if (c.result == 0) {
            // With a one-second time-out, a run over 2 s shows the time-out bounds a pause in the
            // flow, not the whole transfer.
            EXPECT_GT(clock.elapsed(), 2 * 1000 * relay.TimeOut()) << "no longer than a time-out";
            // The last numbered line arrived, so the slow message was not cut short.
            EXPECT_TRUE(slow.data.endsWith(QString(72, u'a').toLatin1() + "13999\r\n"));
        }
    }
}

TEST_F(RelayFixture, RefusedRecipientGivesTheReplyCode) {
    ScriptedPeer refusing(
        "220 ok\r\n",
        [](ScriptedPeer& p, const QByteArray& line) {
            return line.startsWith("RCPT") ? QByteArray("550 no such user\r\n")
                                           : ScriptedPeer::Standard(p, line);
        },
        QHostAddress("127.0.0.5"), good.Port());
    dns.Set("refusing.test", FakeDns::Kind::Mx, "127.0.0.5");
    // With one connection, the refused dialogue has to close before the second recipient is
    // delivered.
    Run({QStringLiteral("a@refusing.test"), QStringLiteral("b@good.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 550}, {1, 0}}));
    // The refused dialogue still ends with its QUIT.
    EXPECT_EQ(refusing.commands,
              (QList<QByteArray>{"HELO sender.test", "MAIL FROM:<qor@sender.test>",
                                 "RCPT TO:<a@refusing.test>", "QUIT"}));
}

TEST_F(RelayFixture, TheReplyToTheEndOfTheDataIsTheResult) {
    // The message is taken; QUIT then gets no answer.
    ScriptedPeer mute(
        "220 ok\r\n",
        [](ScriptedPeer& p, const QByteArray& line) {
            return line == "QUIT" ? QByteArray() : ScriptedPeer::Standard(p, line);
        },
        QHostAddress("127.0.0.8"), good.Port());
    dns.Set("mute.test", FakeDns::Kind::Mx, "127.0.0.8");
    Run({QStringLiteral("a@mute.test"), QStringLiteral("b@mute.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, 0}}));
    EXPECT_EQ(mute.commands.count("QUIT"), 2);
    // The mute peer never closes, so each recipient takes a connection of its own.
    EXPECT_EQ(mute.connections, 2);
}

TEST_F(RelayFixture, ASilentServerIsLeftAfterOneTimeOut) {
    // A time-out bounds the silence it allows: the relay gives up a server that never speaks
    // once that much has passed, not up to twice as much (6 s here). The margin, two thirds of
    // the way to that, only absorbs a busy machine's delays. The relay's clock starts when its
    // side of the connection is made, which the server's side may notice a little later.
    constexpr qint64 kNoticedLater = 100;
    relay.SetTimeOut(3);
    QElapsedTimer sinceConnected;
    // The clock starts when the silent peer's server sees the new connection.
    QObject::connect(silent->Server(), &QTcpServer::newConnection, [&] { sinceConnected.start(); });
    qint64 silence = -1;
    // Replaces the fixture's callback so it also records how long the silence lasted when the
    // result came.
    relay.OnEMailProcessed = [&](TSmtpRelayServer*, int index, int err) {
        results.push_back({index, err});
        silence = sinceConnected.elapsed();
    };
    Run({QStringLiteral("a@silent.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, -2}}));
    EXPECT_GE(silence, 3000 - kNoticedLater);
    // 3000 - 100 ms below and 5000 ms above: under the 6 s that twice the time-out would allow.
    EXPECT_LT(silence, 5000);
}

TEST_F(RelayFixture, AbortReportsOnlyTakenRecipientsAndFinishesLater) {
    relay.SetRecipients({QStringLiteral("a@silent.test"), QStringLiteral("b@silent.test"),
                         QStringLiteral("c@good.test")});
    relay.SetConnections(2);
    // Thirty seconds keeps any time-out from firing before the abort.
    relay.SetTimeOut(30);
    relay.StartRelay();
    ASSERT_TRUE(WaitUntil([&] { return silent->connections == 2; }));
    relay.AbortRelay();
    EXPECT_FALSE(relay.Busy());
    // Busy drops at once, but the finished event comes later from the event loop, and only taken
    // recipients get -8.
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, -8}, {1, -8}}));
}

TEST_F(RelayFixture, DestroyingTheRelayMidRunIsClean) {
    // A second relay with the fixture's addresses and ports, owned here so it can be destroyed
    // mid-run.
    auto doomed = std::make_unique<TSmtpRelayServer>();
    doomed->From = relay.From;
    doomed->SetDns(relay.Dns());
    doomed->DnsPort = relay.DnsPort;
    doomed->SmtpPort = relay.SmtpPort;
    doomed->SetRecipients({QStringLiteral("a@silent.test"), QStringLiteral("b@quiet.test"),
                           QStringLiteral("c@good.test")});
    doomed->SetConnections(3);
    int events = 0;
    doomed->OnEMailProcessed = [&](TSmtpRelayServer*, int, int) { ++events; };
    doomed->StartRelay();
    // By this point one connection waits on the silent peer and all three domains have been asked.
    ASSERT_TRUE(WaitUntil([&] { return silent->connections == 1 && dns.queries >= 3; }));
    doomed.reset();
    ASSERT_TRUE(RunUntilIdle());
    // events only grows through the callback, so no more than one recipient may be reported after
    // the relay is destroyed.
    EXPECT_LE(events, 1); // only the good recipient may have finished before
}

TEST_F(RelayFixture, EachRecipientOfManyIsReportedOnce) {
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("r%1@good.test").arg(i);
    // Seven connections share forty recipients.
    Run(many, 7);
    const std::map<int, int> r = Results();
    ASSERT_EQ(r.size(), 40u);
    for (auto [index, err] : r)
        EXPECT_EQ(err, 0) << index;
    EXPECT_EQ(good.connections, 40);
    // Each message has an identifier of its own, on the sender's domain.
    QSet<QString> ids;
    // Captures the bracketed identifier made of lowercase letters, digits and dots on sender.test,
    // the domain of the configured From address.
    static const QRegularExpression id("\r\nMessage-ID: (<[0-9a-z.]+@sender\\.test>)\r\n");
    for (auto m = id.globalMatch(QString::fromLatin1(good.data)); m.hasNext();)
        ids.insert(m.next().captured(1));
    EXPECT_EQ(ids.size(), 40);
}

TEST_F(RelayFixture, ADomainIsAskedForOnceWhileItsAnswerLives) {
    const QStringList recipients{QStringLiteral("a@good.test"), QStringLiteral("b@GOOD.test"),
                                 QStringLiteral("c@alias.test"), QStringLiteral("d@alias.test"),
                                 QStringLiteral("e@good.test")};
    // good.test and GOOD.test share one look-up, while alias.test is asked twice, giving 1 + 2 = 3
    // queries.
    Run(recipients);
    // An answer that names no exchanger is not kept.
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, 0}}));
    EXPECT_EQ(dns.queries, 3);
    // Three deliveries: a, b and e. Both alias recipients fail.
    EXPECT_EQ(good.connections, 3);

    // An answer without a lifetime is asked for again, and so is every domain in a new run.
    dns.ttl = 0;
    results.clear();
    finished.clear();
    Run({QStringLiteral("a@good.test"), QStringLiteral("b@good.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, 0}}));
    // With a zero lifetime, each of the two recipients asks again: 3 + 2 = 5.
    EXPECT_EQ(dns.queries, 5);
}

TEST_F(RelayFixture, AStepThatRaisesIsReportedOnceAndItsDialogueEndsAtOnce) {
    // Only recipient 0 gets a subject holding CR LF. Its DATA step throws, which gives -7.
    relay.OnGetData = [](TSmtpRelayServer*, int index, QString&, QString& subject, QStringList&) {
        if (index == 0)
            subject = QStringLiteral("hi\r\nBcc: everyone@x.test"); // refused by DATA
    };
    // Longer than Run waits: the next recipient may not wait for the watchdog.
    relay.SetTimeOut(30);
    Run({QStringLiteral("a@good.test"), QStringLiteral("b@good.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, -7}, {1, 0}}));
    // The injected header never reaches the peer.
    EXPECT_FALSE(good.data.contains("Bcc:"));
    // The failed recipient's dialogue goes straight from RCPT to QUIT, without DATA.
    EXPECT_EQ(good.commands.mid(0, 4),
              (QList<QByteArray>{"HELO sender.test", "MAIL FROM:<qor@sender.test>",
                                 "RCPT TO:<a@good.test>", "QUIT"}));
}

TEST_F(RelayFixture, BodyLinesHoldingLineBreaksStayInsideTheMessage) {
    // Every recipient gets this body unless OnGetData replaces it. Index 1 gets a body split by LF
    // and a lone CR.
    relay.SetBody({QStringLiteral("x\r\n.\r\nMAIL FROM:<a@b>")});
    relay.OnGetData = [](TSmtpRelayServer*, int index, QString&, QString&, QStringList& body) {
        if (index == 1)
            body = {QStringLiteral("y\n.\nRCPT TO:<c@d>\rz")};
    };
    Run({QStringLiteral("a@good.test"), QStringLiteral("b@good.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, 0}}));
    QList<QByteArray> expected;
    for (const char* rcpt : {"RCPT TO:<a@good.test>", "RCPT TO:<b@good.test>"})
        expected << "HELO sender.test"
                 << "MAIL FROM:<qor@sender.test>" << rcpt << "DATA"
                 << "."
                 << "QUIT";
    // One "." per message shows that none of the embedded lines ended the data early or was read
    // as a command.
    EXPECT_EQ(good.commands, expected);
    // The lone "." inside the line is doubled once it stands on a line of its own.
    EXPECT_TRUE(good.data.contains("\r\n\r\nx\r\n..\r\nMAIL FROM:<a@b>\r\n"));
    // LF, LF and CR each start a new line in the second body.
    EXPECT_TRUE(good.data.endsWith("\r\n\r\ny\r\n..\r\nRCPT TO:<c@d>\r\nz\r\n"));
}

TEST_F(RelayFixture, AServerThatNeverClosesAfterQuitIsLeftOnce) {
    ScriptedPeer lingering(
        "220 ok\r\n",
        [](ScriptedPeer&, const QByteArray& line) {
            if (line == "DATA")
                return QByteArray("354 go\r\n");
            // QUIT gets 221, but the peer never closes the connection.
            return QByteArray(line == "QUIT" ? "221 bye, but I stay\r\n" : "250 ok\r\n");
        },
        QHostAddress("127.0.0.6"), good.Port());
    dns.Set("lingering.test", FakeDns::Kind::Mx, "127.0.0.6");
    Run({QStringLiteral("a@lingering.test"), QStringLiteral("b@lingering.test")});
    EXPECT_EQ(Results(), (std::map<int, int>{{0, 0}, {1, 0}}));
    EXPECT_EQ(lingering.connections, 2);
    // Both connections end up closed from the relay's side.
    EXPECT_TRUE(WaitUntil([&] { return lingering.closedByClient == 2; }));
}
