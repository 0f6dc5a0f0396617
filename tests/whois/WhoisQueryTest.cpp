// The WHOIS question and the reading of its answer: the domain taken from an address, the
// server chosen from the domain table, and the query against a scripted server on loopback
// (a normal answer, a 2 MiB answer, a silent server, a server that answers and never closes, a
// cancel, a refused connection, a question that would be two lines).
#include "WhoisQuery.h"
#include "DomainLookup.h"
#include "WhoisPeer.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

TEST(WhoisDomain, TakesTheDomainAfterTheFirstAtWithTextOnBothSides) {
    // The address is UTF-16 so that non-ASCII input can be written as a literal; the expected
    // domain is plain bytes and is compared through toStdString.
    const struct {
        const char16_t* address;
        const char* domain;
    } cases[] = {
        {u"ana@Loja.COM.br", "loja.com.br"},
        {u"\"Ana\" <ana@loja.com.br>", "loja.com.br"},
        {u"ana@loja.com.br\"x", "loja.com.br"},
        {u"ana@loja.com.br; rm -rf /", "loja.com.br"},
        {u"ana@loja.com.br\r\nevil.com", "loja.com.br"},
        {u"ana@b@c.de", "b"},
        {u"ana@.loja.de.", "loja.de"},
        {u"@loja.de", ""},
        {u"ana@", ""},
        {u"ana", ""},
        {u"ana@a..de", ""},
        {u"josé@café.fr", "xn--caf-dma.fr"},
        {u"ivan@пример.рф", "xn--e1afmkfd.xn--p1ai"},
    };
    // Streaming the address makes a failure name the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(ExtractDomainForWhois(QString::fromUtf16(c.address)).toStdString(), c.domain)
            << QString::fromUtf16(c.address).toStdString();
    // Three hundred characters is past the 253 bound, so the result is empty rather than a domain
    // cut short.
    EXPECT_TRUE(ExtractDomainForWhois(QStringLiteral("a@") + QString(300, u'x')).isEmpty());
}

// The longest domain there can be: 63 + 1 + 63 + 1 + 63 + 1 + 58 + ".de" = 253 characters.
QString LongestDomain() {
    // The first three labels are each at the 63-character label limit, so one more character
    // anywhere in the domain takes it to 254 and to TooLong below.
    return QString(63, u'a') + u'.' + QString(63, u'b') + u'.' + QString(63, u'c') + u'.' +
           QString(58, u'd') + QStringLiteral(".de");
}

// The cases sort faults apart. C0 characters, DEL and the C1 character U+0085 are control faults.
// A line break or tab ends the address before any check. Exactly 253 characters passes, and 254
// does not.
TEST(WhoisDomain, ADomainThatCannotBeAskedSaysWhy) {
    // If the helper drifted from 253, the boundary cases would no longer sit on the boundary.
    ASSERT_EQ(LongestDomain().size(), 253);
    const struct {
        QString address;
        WhoisDomainFault fault;
    } cases[] = {
        {QString::fromUtf16(u"ana@\x01loja.br"), WhoisDomainFault::ControlCharacter},
        {QString::fromUtf16(u"ana@lo\x1bja.br"), WhoisDomainFault::ControlCharacter},
        {QString::fromUtf16(u"ana@loja.br\x7f"), WhoisDomainFault::ControlCharacter},
        {QString::fromUtf16(u"<ana@loja.br\x85>"), WhoisDomainFault::ControlCharacter},
        // A line break or a tab ends the address; what follows is not its domain.
        {QString::fromUtf16(u"ana@loja.br\r\nINJECTED"), WhoisDomainFault::None},
        {QString::fromUtf16(u"ana@loja.br\tAna"), WhoisDomainFault::None},
        {QStringLiteral("ana@loja.br; rm -rf /"), WhoisDomainFault::None},
        {QStringLiteral("ana"), WhoisDomainFault::None},
        {QStringLiteral("ana@") + LongestDomain(), WhoisDomainFault::None},
        {QStringLiteral("ana@x") + LongestDomain(), WhoisDomainFault::TooLong},
        {QStringLiteral("a@") + QString(300, u'x'), WhoisDomainFault::TooLong},
        // Short as typed, but longer than 253 characters in the form that is asked.
        // (six labels of 40 "é", 46 characters each once encoded).
        {QStringLiteral("a@") + (QString(40, u'\x00e9') + u'.').repeated(6) + QStringLiteral("fr"),
         WhoisDomainFault::TooLong},
    };
    // Each address goes through WhoisDomainFaultOf, and a mismatch prints the address.
    for (const auto& c : cases)
        EXPECT_EQ(WhoisDomainFaultOf(c.address), c.fault) << c.address.toStdString();
    // The fault messages are fixed text per language; one fault is checked in each language.
    EXPECT_EQ(WhoisDomainFaultMessage(WhoisDomainFault::ControlCharacter, Language::Portuguese),
              QString::fromUtf8("O domínio do endereço contém um caractere de controle"));
    EXPECT_EQ(WhoisDomainFaultMessage(WhoisDomainFault::TooLong, Language::English),
              QStringLiteral("The domain of the address is longer than 253 characters"));
}

// Unlike the domain extraction, the owner address keeps its case and stops at "<", ">", ",", ":"
// or a line break; only the first address is taken.
TEST(WhoisDomain, OwnerIsTheFirstAddressCutAtForeignCharacters) {
    EXPECT_EQ(ExtractEmailAddress(u"Registrant: <Dono.Loja@Loja.COM.br>, admin@x.br"),
              QStringLiteral("Dono.Loja@Loja.COM.br"));
    EXPECT_EQ(ExtractEmailAddress(u"e-mail:hostmaster@nic.br\n"),
              QStringLiteral("hostmaster@nic.br"));
    // Cutting at "<" and ">" leaves no text on either side of the "@", so nothing is returned.
    EXPECT_EQ(ExtractEmailAddress(u"<b>x</b>@<i>"), QString());
    EXPECT_EQ(ExtractEmailAddress(u"no address here"), QString());
}

TEST(WhoisDomain, ServerComesFromTheWholeDomainThenItsLastLabel) {
    // The three lists are parallel: index i of codes, names and servers describes one row.
    const QStringList codes{"com.br", "br", "de", "zz"};
    const QStringList names{"Brasil (comercial)", "Brasil", "Alemanha", "Lugar nenhum"};
    const QStringList servers{"whois.combr.example", "whois.br.example", "whois.de.example", ""};
    // "COM.BR" matches the "com.br" row as a whole domain despite its case, so the more specific
    // server wins.
    WhoisServerChoice c =
        FindCountryWhoisServer("COM.BR", codes, names, servers, Language::Portuguese);
    EXPECT_EQ(c.server, "whois.combr.example");
    // "loja.com.br" is not itself a code, so the last label "br" is looked up; the "com.br" row is
    // not reached by matching a suffix.
    c = FindCountryWhoisServer("loja.com.br", codes, names, servers, Language::Portuguese);
    EXPECT_EQ(c.server, "whois.br.example");
    // The country line is the language's prefix, " : ", and the row's name as written in the
    // table.
    EXPECT_EQ(c.countryLine, QString::fromUtf8("País : Brasil"));
    EXPECT_FALSE(c.disabled);
    EXPECT_TRUE(c.message.isEmpty());
    // The English prefix is used, but the name is taken untranslated from the table.
    c = FindCountryWhoisServer("loja.DE", codes, names, servers, Language::English);
    EXPECT_EQ(c.countryLine, "Country : Alemanha");
    // A row without a server and an unknown code: no query, each with its message.
    c = FindCountryWhoisServer("loja.zz", codes, names, servers, Language::Portuguese);
    // The "zz" row exists but its server cell is empty, so the query is disabled, yet the country
    // line is still filled.
    EXPECT_TRUE(c.disabled);
    EXPECT_EQ(c.message, WhoisNoServerMessage(Language::Portuguese));
    EXPECT_EQ(c.countryLine, QString::fromUtf8("País : Lugar nenhum"));
    c = FindCountryWhoisServer("loja.qq", codes, names, servers, Language::English);
    // "qq" is in no row: the query is disabled with a fixed message and no country line.
    EXPECT_TRUE(c.disabled);
    EXPECT_EQ(c.message, "Letters of country in the domain is invalid");
    EXPECT_TRUE(c.countryLine.isEmpty());
    // An empty domain has no label to look up and is disabled as well.
    EXPECT_TRUE(FindCountryWhoisServer("", codes, names, servers, Language::Portuguese).disabled);
}

// Runs one query to the peer and waits for its end.
std::optional<WhoisQuery::Result> Ask(WhoisQuery& query, const WhoisPeer& peer,
                                      const QString& domain, int timeoutMs = 10000) {
    std::optional<WhoisQuery::Result> result;
    // The slot is connected before start, so a result sent from inside start, as for a refused
    // domain, is not missed.
    QObject::connect(&query, &WhoisQuery::finished, &query,
                     [&result](const WhoisQuery::Result& r) { result = r; });
    query.start(peer.host(), domain, peer.port());
    // If the wait runs out first, the optional stays empty and the caller's ASSERT_TRUE fails.
    QorTest::WaitUntil([&] { return result.has_value(); }, timeoutMs);
    return result;
}

TEST(WhoisQuery, SendsTheDomainAndReadsTheAnswerUntilTheServerCloses) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    // The literal is split after "\xc3\xa7" so that the following "a" is not read as a further hex
    // digit of the escape; the answer holds UTF-8 "ç".
    peer.answer = "domain: loja.com.br\r\nowner: Lo\xc3\xa7"
                  "a\r\ne-mail: dono@loja.com.br\r\n";
    WhoisQuery query;
    const auto result = Ask(query, peer, "loja.com.br");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::Answered);
    // The peer saw exactly one question: the domain followed by CRLF.
    EXPECT_EQ(peer.questions, QByteArrayList{"loja.com.br\r\n"});
    EXPECT_EQ(result->answer, QString::fromUtf8(peer.answer));
    EXPECT_FALSE(result->truncated);
    EXPECT_FALSE(query.isRunning());
    // An answer in Latin-1 reads as Latin-1, and NUL bytes are dropped.
    EXPECT_EQ(WhoisQuery::decodeAnswer(QByteArray("Lo\xe7"
                                                  "a\0x",
                                                  6)),
              QString::fromUtf8("Loçax"));
}

TEST(WhoisQuery, AnAnswerOverOneMebibyteIsCut) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    // 2 << 20 is 2,097,152 bytes of "a"; each byte decodes to one character, so the character
    // count can be set against the byte bound kMaxAnswerBytes.
    peer.answer = QByteArray(2 << 20, 'a');
    WhoisQuery query;
    const auto result = Ask(query, peer, "big.de");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::Answered);
    EXPECT_TRUE(result->truncated);
    EXPECT_EQ(result->answer.size(), WhoisQuery::kMaxAnswerBytes);
}

TEST(WhoisQuery, SilentServerTimesOutAndCancelEndsAtOnce) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    peer.silent = true;
    WhoisQuery query;
    // A 300 ms time-out lets the silent peer end the first query quickly.
    query.setTimeoutMs(300);
    auto result = Ask(query, peer, "quiet.de");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::TimedOut);
    EXPECT_TRUE(result->answer.isEmpty());

    // This query keeps its default time-out, so the test cannot end before the cancel.
    WhoisQuery patient; // the real time-out: only the cancel can end it here
    std::optional<WhoisQuery::Result> cancelled;
    QObject::connect(&patient, &WhoisQuery::finished, &patient,
                     [&cancelled](const WhoisQuery::Result& r) { cancelled = r; });
    patient.start(peer.host(), "quiet.de", peer.port());
    // The peer's second question proves that the patient query has connected and sent, so the
    // cancel hits a running query.
    ASSERT_TRUE(QorTest::WaitUntil([&] { return peer.questions.size() == 2; }));
    patient.cancel();
    // The result is checked without waiting: cancel delivers finished before it returns.
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->outcome, WhoisQuery::Outcome::Cancelled);
    EXPECT_FALSE(patient.isRunning());
    // The event loop is drained after the cancel, and the test expects the drain to report true.
    EXPECT_TRUE(QorTest::RunUntilIdle());
}

TEST(WhoisQuery, AServerThatNeverClosesGivesWhatCameMarkedUnfinished) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    peer.answer = "domain: loja.de\r\nowner: dono@loja.de\r\n";
    peer.keepOpen = true;
    WhoisQuery query;
    // The peer never closes, so only the 300 ms time-out ends this query.
    query.setTimeoutMs(300);
    const auto result = Ask(query, peer, "loja.de");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::TimedOut);
    // The whole answer arrived before the time-out; it is ASCII, so Latin-1 and UTF-8 decoding
    // agree.
    EXPECT_EQ(result->answer, QString::fromLatin1(peer.answer));
    EXPECT_TRUE(result->unfinished);
    EXPECT_FALSE(result->truncated);

    // An answer the server ended is whole; the cut at the bound is told apart.
    peer.keepOpen = false;
    // The same query object is started again after its time-out and opens a new connection to the
    // same peer.
    const auto whole = Ask(query, peer, "loja.de");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->outcome, WhoisQuery::Outcome::Answered);
    EXPECT_FALSE(whole->unfinished);
}

// A reset arrives as the same socket error as a close, yet it is no end of the answer.
TEST(WhoisQuery, AConnectionResetAfterPartOfAnAnswerMarksItUnfinished) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    peer.answer = "domain: loja.de\r\nowner: dono@loja.de\r\n";
    // The peer sends the answer, then closes with a zero linger, so the connection ends in a
    // reset.
    peer.resetAfterAnswer = true;
    WhoisQuery query;
    const auto result = Ask(query, peer, "loja.de");
    ASSERT_TRUE(result);
    // A reset still counts as Answered, but the answer is marked unfinished and the socket error
    // is kept.
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::Answered);
    EXPECT_EQ(result->answer, QString::fromLatin1(peer.answer));
    EXPECT_TRUE(result->unfinished);
    EXPECT_FALSE(result->error.isEmpty());
}

TEST(WhoisQuery, AQuestionIsOneLineOrNothingIsSent) {
    WhoisPeer peer;
    ASSERT_TRUE(peer.listening());
    peer.answer = "ok\r\n";
    using namespace std::string_view_literals;
    // The sv literals carry their length, so the NUL in "ex\0.com" stays inside the string. The
    // list holds CR, LF, NUL, DEL, U+0085, U+2028 and raw Cyrillic letters; none of these may
    // appear in a question.
    const std::u16string_view refused[] = {u"ex.com\r\nINJECTED-LINE"sv,
                                           u"ex.com\nX"sv,
                                           u"ex.com\rX"sv,
                                           u"ex\0.com"sv,
                                           u"ex\x7f.com"sv,
                                           u"ex\x85.com"sv,
                                           u"ex\x2028.com"sv,
                                           u"\x043f\x0440.com"sv};
    // Longer than a domain can be.
    const QString tooLong = u'x' + LongestDomain();
    // The domain that is too long is 254 characters long.
    QStringList domains{tooLong};
    for (const std::u16string_view domain : refused)
        domains << QString::fromUtf16(domain.data(), domain.size());
    for (const QString& domain : std::as_const(domains)) {
        // A fresh query for each domain keeps one refusal from affecting the next.
        WhoisQuery query;
        std::optional<WhoisQuery::Result> result;
        QObject::connect(&query, &WhoisQuery::finished, &query,
                         [&result](const WhoisQuery::Result& r) { result = r; });
        query.start(peer.host(), domain, peer.port());
        // Refusal happens inside start, so the result must already be set with no waiting.
        ASSERT_TRUE(result) << "refused at once";
        EXPECT_EQ(result->outcome, WhoisQuery::Outcome::Failed);
        EXPECT_FALSE(result->error.isEmpty());
        EXPECT_FALSE(query.isRunning());
    }
    EXPECT_TRUE(QorTest::RunUntilIdle());
    // After the loop is drained, the peer has still seen no connection: refused domains never
    // reach the network.
    EXPECT_EQ(peer.connections, 0);
    EXPECT_TRUE(peer.questions.isEmpty());
    // The CRLF is added by the query itself, so text that already holds one is not question text.
    EXPECT_FALSE(WhoisQuery::isQuestionText(QStringLiteral("ex.com\r\n")));
    // The "xn--" form of an international domain is plain ASCII and is accepted, as is a domain of
    // exactly 253 characters.
    EXPECT_TRUE(WhoisQuery::isQuestionText(QStringLiteral("xn--caf-dma.fr")));
    EXPECT_TRUE(WhoisQuery::isQuestionText(LongestDomain()));
}

TEST(WhoisQuery, RefusedConnectionFails) {
    // A port that was just free, and is closed again: nothing listens there.
    QTcpServer gone;
    // Port 0 lets the system pick a free port on the folder's second loopback address.
    ASSERT_TRUE(gone.listen(QHostAddress(QStringLiteral("127.0.0.62")), 0));
    const quint16 port = gone.serverPort();
    // Closing the server leaves that port with nothing listening, so the connection is refused.
    gone.close();
    WhoisQuery query;
    std::optional<WhoisQuery::Result> result;
    QObject::connect(&query, &WhoisQuery::finished, &query,
                     [&result](const WhoisQuery::Result& r) { result = r; });
    query.start(QStringLiteral("127.0.0.62"), "x.de", port);
    ASSERT_TRUE(QorTest::WaitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->outcome, WhoisQuery::Outcome::Failed);
    EXPECT_FALSE(result->error.isEmpty());
}

} // namespace
