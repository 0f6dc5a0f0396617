// The mail-exchanger query: its wire form, the bounded reply reader on byte fixtures, the
// query against an in-process UDP peer that answers right, wrong or twice, and the cache of
// answers.
#include "DnsAnswerCache.h"
#include "DnsPacket.h"
#include "DnsQuery.h"
#include "Wait.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// Big-endian, as every 16-bit field of a DNS message is written.
void Put16(QByteArray& b, int v) {
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

// Each label is preceded by its length byte and the name ends with a zero byte: "mx.good.example"
// becomes 17 bytes.
QByteArray Name(const QByteArray& dotted) {
    QByteArray out;
    for (const QByteArray& l : dotted.split('.')) {
        out.append(char(l.size()));
        out.append(l);
    }
    out.append('\0');
    return out;
}

// A response header followed by the question for name (type MX, class IN).
QByteArray ReplyStart(quint16 id, int answers, const QByteArray& name, int flags = 0x8180) {
    // Six 16-bit header fields: ID, flags, one question, the answer count, and no authority or
    // additional records.
    QByteArray b;
    Put16(b, id);
    Put16(b, flags);
    Put16(b, 1);
    Put16(b, answers);
    Put16(b, 0);
    Put16(b, 0);
    b.append(Name(name));
    // Type 15 and class 1 are MX and IN, so the question ends 12 + name + 4 bytes into the reply.
    Put16(b, 15);
    Put16(b, 1);
    return b;
}

// An MX answer whose owner points at the question name (offset 12).
void AddMx(QByteArray& b, int preference, const QByteArray& exchangeWire) {
    // 0xC00C is a compression pointer to offset 12, where the question name starts right after the
    // header.
    Put16(b, 0xC00C);
    Put16(b, 15);
    Put16(b, 1);
    b.append("\0\0\x0e\x10", 4);
    // The record data length counts the 2-byte preference plus the exchange name.
    Put16(b, 2 + int(exchangeWire.size()));
    Put16(b, preference);
    b.append(exchangeWire);
}

// An address answer whose owner points at the question name.
void AddA(QByteArray& b, const QByteArray& address) {
    Put16(b, 0xC00C);
    Put16(b, 1);
    Put16(b, 1);
    b.append("\0\0\x0e\x10", 4);
    // Length 4: the caller must supply a four-byte IPv4 address.
    Put16(b, 4);
    b.append(address);
}

DnsPacket::Status Parse(const QByteArray& b, DnsPacket::Reply& r) {
    return DnsPacket::ParseReply(reinterpret_cast<const quint8*>(b.constData()), int(b.size()), r);
}

} // namespace

TEST(TransportDns, QueryOfTwoLabelsIs29Bytes) {
    // A 12-byte header, the 13-byte name (1+7+1+3+1) and 4 bytes of type and class: 29 in all.
    const QByteArray q = DnsPacket::BuildMxQuery(0x1234, "example.com");
    const QByteArray expected = QByteArray::fromHex("123401000001000000000000") +
                                "\x07"
                                "example"
                                "\x03"
                                "com" +
                                QByteArray(1, '\0') + QByteArray::fromHex("000f0001");
    EXPECT_EQ(q.size(), 29);
    EXPECT_EQ(q, expected);
}

TEST(TransportDns, DomainsThatCannotBeAskedAreRefused) {
    // A trailing dot is dropped and letters are lowercased; a non-ASCII label takes its IDNA
    // (xn--) form.
    EXPECT_EQ(DnsPacket::AsciiDomain(QStringLiteral("Example.COM.")), QByteArray("example.com"));
    EXPECT_EQ(DnsPacket::AsciiDomain(QStringLiteral("bücher.example")),
              QByteArray("xn--bcher-kva.example"));
    // 63 characters is the longest label accepted; 64 is refused.
    const QString label63(63, u'a'), label64(64, u'a');
    EXPECT_FALSE(DnsPacket::AsciiDomain(label63 + ".com").isEmpty());
    EXPECT_TRUE(DnsPacket::AsciiDomain(label64 + ".com").isEmpty());
    EXPECT_TRUE(DnsPacket::AsciiDomain(QStringLiteral("a..com")).isEmpty());
    EXPECT_TRUE(DnsPacket::AsciiDomain(QString()).isEmpty());
    QString longName;
    // Five 63-character labels with their dots, plus "com", make 323 characters, longer than a
    // domain name may be.
    for (int i = 0; i < 5; ++i)
        longName += label63 + ".";
    EXPECT_TRUE(DnsPacket::AsciiDomain(longName + "com").isEmpty());
    // A space or a carriage return makes a host name invalid, while hyphens and underscores pass.
    EXPECT_FALSE(DnsPacket::IsValidHostName("bad name.example"));
    EXPECT_FALSE(DnsPacket::IsValidHostName("mx.exa\rmple"));
    EXPECT_TRUE(DnsPacket::IsValidHostName("mx-1.good_example.com"));
}

TEST(TransportDns, ExchangeOfALabelAndAPointerIsJoined) {
    QByteArray b = ReplyStart(7, 1, "good.example");
    // The exchange is the label "mx" followed by a pointer to offset 12, so the parser must join
    // it to the question name.
    AddMx(b, 10, QByteArray("\x02mx\xC0\x0C", 5));
    DnsPacket::Reply r;
    ASSERT_EQ(Parse(b, r), DnsPacket::Status::Ok);
    EXPECT_EQ(r.questionName, QStringLiteral("good.example"));
    ASSERT_EQ(r.exchanges.size(), 1u);
    EXPECT_EQ(r.exchanges[0].name, QStringLiteral("mx.good.example"));
    EXPECT_EQ(r.exchanges[0].preference, 10);
    EXPECT_EQ(r.answers[0].tag, 0);
}

TEST(TransportDns, SixtyAnswersKeepFifty) {
    // All 60 announced answers are present; the reply keeps the count of 60 but only the first 50
    // records.
    QByteArray b = ReplyStart(7, 60, "good.example");
    for (int i = 0; i < 60; ++i)
        AddMx(b, i, Name("mx" + QByteArray::number(i) + ".good.example"));
    DnsPacket::Reply r;
    ASSERT_EQ(Parse(b, r), DnsPacket::Status::Ok);
    EXPECT_EQ(r.answerCount, 60);
    EXPECT_EQ(r.answers.size(), 50u);
    EXPECT_EQ(r.exchanges.size(), 50u);
    EXPECT_EQ(r.exchanges[49].name, QStringLiteral("mx49.good.example"));
}

TEST(TransportDns, UnsafeRepliesAreMalformedOrIgnored) {
    // Each case starts from a valid header and question and breaks one answer, or the header, in a
    // different way.
    const QByteArray good = ReplyStart(7, 1, "good.example");
    struct Case {
        const char* what;
        QByteArray bytes;
        DnsPacket::Status expected;
    };
    QByteArray loop = good;
    AddMx(loop, 1, QByteArray("\xC0\x00", 2));
    // The exchange becomes a pointer to its own offset, so following it would never end.
    loop.replace(loop.size() - 2, 2, QByteArray(1, char(0xC0)) + char(loop.size() - 2));
    QByteArray pastEnd = good;
    // A pointer to offset 511, beyond the end of the datagram.
    AddMx(pastEnd, 1, QByteArray("\xC1\xFF", 2));
    QByteArray cut = good;
    AddMx(cut, 1, Name("mx.good.example"));
    // Dropping 5 bytes ends the datagram inside the 17-byte exchange name.
    cut.chop(5);
    QByteArray rdTooLong = good;
    AddMx(rdTooLong, 1, Name("mx.good.example"));
    // Size − 20 is the low byte of the record data length (2 preference and 17 name bytes follow
    // it); its true 19 becomes 127, beyond the datagram.
    rdTooLong[rdTooLong.size() - 20] = char(0x7f);
    QByteArray notResponse = good;
    // Byte 2 is the high flags byte; 0x01 leaves the response bit clear.
    notResponse[2] = 0x01;
    const Case cases[] = {
        {"pointer loop", loop, DnsPacket::Status::Malformed},
        {"pointer past the end", pastEnd, DnsPacket::Status::Malformed},
        {"cut inside the exchange", cut, DnsPacket::Status::Malformed},
        {"record data past the end", rdTooLong, DnsPacket::Status::Malformed},
        {"short datagram", QByteArray::fromHex("0007818000"), DnsPacket::Status::NotResponse},
        {"not a response", notResponse, DnsPacket::Status::NotResponse},
        {"answer count with no answers", ReplyStart(7, 3, "good.example"),
         DnsPacket::Status::Malformed},
    };
    for (const Case& c : cases) {
        DnsPacket::Reply r;
        EXPECT_EQ(Parse(c.bytes, r), c.expected) << c.what;
    }
    DnsPacket::Reply empty;
    // An answer count of zero is a valid reply that yields no exchanges.
    EXPECT_EQ(Parse(ReplyStart(7, 0, "good.example"), empty), DnsPacket::Status::Ok);
    EXPECT_TRUE(empty.exchanges.empty());
}

// A UDP peer on 127.0.0.1 that records queries; tests answer by hand.
class DnsPeer : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, and the query is aimed at it; the code each
    // completion reports is appended to results.
    void SetUp() override {
        ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
        query.SetAddr(QStringLiteral("127.0.0.1"));
        query.SetPort(QString::number(server.localPort()));
        query.OnRequestDone = [this](TDnsQuery*, int e) { results.push_back(e); };
    }
    // Waits for the next datagram to the peer and remembers its sender, so that Answer replies to
    // the query's own socket; empty after the time-out.
    QByteArray NextQuery() {
        if (!WaitUntil([&] { return server.hasPendingDatagrams(); }))
            return {};
        QByteArray d(int(server.pendingDatagramSize()), '\0');
        server.readDatagram(d.data(), d.size(), &client, &clientPort);
        return d;
    }
    void Answer(const QByteArray& reply, QUdpSocket* from = nullptr) {
        (from ? from : &server)->writeDatagram(reply, client, clientPort);
    }
    QUdpSocket server;
    QHostAddress client;
    quint16 clientPort = 0;
    TDnsQuery query;
    std::vector<int> results;
};

TEST_F(DnsPeer, OnlyTheMatchingAnswerEndsTheQueryAndOnlyOnce) {
    query.LookupMX(QStringLiteral("good.example"));
    const QByteArray q = NextQuery();
    // 12 header bytes, 14 name bytes for "good.example" (1+4+1+7+1) and 4 bytes of type and class.
    ASSERT_EQ(q.size(), 30);
    // The query's ID is read big-endian from its first two bytes, so the replies can match it or
    // miss it on purpose.
    const quint16 id = quint16((quint8(q[0]) << 8) | quint8(q[1]));
    QByteArray good = ReplyStart(id, 1, "good.example");
    AddMx(good, 10, Name("mx.good.example"));

    Answer(ReplyStart(quint16(id + 1), 0, "good.example")); // wrong ID
    Answer(ReplyStart(id, 0, "evil.example"));              // wrong question
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    Answer(good, &stranger); // wrong sender
    // Runs until every datagram sent has been handled, so an empty results vector shows that all
    // three were ignored and not merely still on their way.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(results.empty());

    Answer(good);
    Answer(good); // a duplicate
    ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }));
    // Once the first reply ends the query, running to idle lets the duplicate arrive and be
    // handled, so a second completion would show in results.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(query.ExchangeAt(0), QStringLiteral("mx.good.example"));
    EXPECT_EQ(query.AnswerTypeAt(0), 15);
    // An index past the exchanges held gives an empty string.
    EXPECT_EQ(query.ExchangeAt(50), QString());
}

TEST_F(DnsPeer, ConsecutiveQueriesCarryConsecutiveIds) {
    query.LookupMX(QStringLiteral("a.example"));
    const QByteArray first = NextQuery();
    query.LookupMX(QStringLiteral("b.example"));
    const QByteArray second = NextQuery();
    ASSERT_EQ(first.size(), second.size());
    const int a = (quint8(first[0]) << 8) | quint8(first[1]);
    const int b = (quint8(second[0]) << 8) | quint8(second[1]);
    // The ID wraps at 16 bits, so 0xFFFF is followed by 0.
    EXPECT_EQ((a + 1) & 0xffff, b);
    // The answer to the dropped first query is no longer taken.
    Answer(ReplyStart(quint16(a), 0, "a.example"));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(results.empty());
}

TEST_F(DnsPeer, AMalformedAnswerIsAnError) {
    query.LookupMX(QStringLiteral("good.example"));
    const QByteArray q = NextQuery();
    const quint16 id = quint16((quint8(q[0]) << 8) | quint8(q[1]));
    QByteArray bad = ReplyStart(id, 1, "good.example");
    // The exchange pointer leads to offset 255, past the end of this 46-byte reply.
    AddMx(bad, 10, QByteArray("\xC0\xFF", 2));
    Answer(bad);
    ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{TDnsQuery::MalformedReply});
    // A malformed name, or a server address that is not numeric, is refused by a throw from
    // LookupMX rather than through the completion callback.
    EXPECT_THROW(query.LookupMX(QStringLiteral("bad..example")), ESocketException);
    query.SetAddr(QStringLiteral("dns.example"));
    EXPECT_THROW(query.LookupMX(QStringLiteral("good.example")), ESocketException);
}

// The reply taken stays in the reply buffer, byte for byte, whatever datagrams come after it,
// and the table counts follow its records.
TEST_F(DnsPeer, TheReplyTakenStaysInTheReplyBuffer) {
    const struct {
        int exchanges;
        int addresses;
    } cases[] = {{1, 0}, {1, 1}, {0, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.exchanges) + " exchanges, " + std::to_string(c.addresses) +
                     " addresses");
        results.clear();
        query.LookupMX(QStringLiteral("good.example"));
        // −1 while no reply has been taken for the current lookup.
        EXPECT_EQ(query.ReplyLength(), -1);
        const QByteArray q = NextQuery();
        // The datagram on the wire is the query buffer, byte for byte.
        EXPECT_EQ(q, query.QueryBuffer());
        const quint16 id = quint16((quint8(q[0]) << 8) | quint8(q[1]));
        QByteArray reply = ReplyStart(id, c.exchanges + c.addresses, "good.example");
        for (int i = 0; i < c.exchanges; ++i)
            AddMx(reply, 10, Name("mx.good.example"));
        for (int i = 0; i < c.addresses; ++i)
            AddA(reply, QByteArray("\x7f\0\0", 3) + char(1 + i));
        Answer(reply);
        ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }));
        // Both arrive after the reply was taken; neither may change the buffer or the counts.
        Answer(reply + "and more");                             // a longer duplicate
        Answer(ReplyStart(quint16(id + 1), 0, "good.example")); // a stray answer
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(results, std::vector<int>{0});
        EXPECT_EQ(query.ReplyBuffer(), reply);
        EXPECT_EQ(query.ReplyLength(), reply.size());
        EXPECT_EQ(query.MxCount(), c.exchanges);
        EXPECT_EQ(query.AddressCount(), c.addresses);
    }
}

TEST(TransportDnsAnswerCache, AnswersLiveAsLongAsTheirTtlAllows) {
    DnsAnswerCache cache;
    // Each answer is stored at 1000 ms with a TTL in seconds; names are matched without regard to
    // case.
    cache.Put(QStringLiteral("Example.TEST"), QStringLiteral("mx.example.test"), 60, 1000);
    cache.Put(QStringLiteral("zero.test"), QStringLiteral("mx.zero.test"), 0, 1000);
    cache.Put(QStringLiteral("long.test"), QStringLiteral("mx.long.test"), 86400, 1000);
    // TTL 60 stored at 1000 ms lasts through 60999 and is gone at 61000; TTL 0 is never found;
    // 86400 seconds is cut to an hour, so 1000 + 3600000 = 3601000 is the first moment it is gone.
    const struct {
        const char* name;
        qint64 nowMs;
        const char* expected; // nullptr: not known
    } cases[] = {
        {"example.test", 1000, "mx.example.test"},
        {"EXAMPLE.test", 60999, "mx.example.test"},
        {"example.test", 61000, nullptr},
        {"zero.test", 1000, nullptr},
        {"other.test", 1000, nullptr},
        {"long.test", 3600999, "mx.long.test"},
        {"long.test", 3601000, nullptr}, // kept an hour at most
    };
    for (const auto& c : cases) {
        const std::optional<QString> found = cache.Find(QString::fromLatin1(c.name), c.nowMs);
        if (c.expected)
            EXPECT_EQ(found, QString::fromLatin1(c.expected)) << c.name << " at " << c.nowMs;
        else
            EXPECT_FALSE(found) << c.name << " at " << c.nowMs;
    }
}

TEST(TransportDnsAnswerCache, AFullCacheDropsTheAnswerNearestItsEnd) {
    DnsAnswerCache cache;
    // Entry i expires at 100 + i seconds, so d0 is the one nearest its end once the cache is full.
    for (int i = 0; i < DnsAnswerCache::MaxEntries; ++i)
        cache.Put(QStringLiteral("d%1.test").arg(i), QStringLiteral("mx"), 100 + quint32(i), 0);
    // The newcomer expires sooner than d0, yet d0 is dropped: the choice is made among the entries
    // already held.
    cache.Put(QStringLiteral("new.test"), QStringLiteral("mx.new"), 50, 0);
    EXPECT_EQ(cache.Size(), DnsAnswerCache::MaxEntries);
    EXPECT_FALSE(cache.Find(QStringLiteral("d0.test"), 0));
    EXPECT_EQ(cache.Find(QStringLiteral("new.test"), 0), QStringLiteral("mx.new"));
    // Expired answers go first.
    cache.Put(QStringLiteral("later.test"), QStringLiteral("mx.later"), 10, 60000);
    EXPECT_EQ(cache.Find(QStringLiteral("later.test"), 60000), QStringLiteral("mx.later"));
    EXPECT_FALSE(cache.Find(QStringLiteral("new.test"), 60000));
    EXPECT_EQ(cache.Find(QStringLiteral("d1.test"), 60000), QStringLiteral("mx"));
}
