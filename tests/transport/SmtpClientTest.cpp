// The SMTP client against a scripted peer: the request flow, reply checks, what a stranger's
// values cannot do to the dialogue, message encoding and attachments.
#include "SmtpClient.h"
#include "MessageEncoding.h"
#include "MessageId.h"
#include "ScriptedPeer.h"
#include "SmtpReply.h"
#include "Wait.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using QorTest::RunUntilIdle;
using QorTest::WaitUntil;

namespace {

// Pairs the request kind reported by OnRequestDone with its error. operator== lets EXPECT_EQ
// compare them whole.
struct Done {
    TSmtpRequest rq;
    int error;
    bool operator==(const Done& o) const { return rq == o.rq && error == o.error; }
};

// Use points the client at a peer with fixed envelope and header values, then hooks its callbacks.
// Requests append to done, and body lines are fed on demand. Run wraps one request and waits for
// its result.
class SmtpFixture : public ::testing::Test {
protected:
    void Use(ScriptedPeer& peer) {
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = QString::number(peer.Port());
        client.SignOn = QStringLiteral("qor.test");
        client.FromName = QStringLiteral("me@qor.test");
        client.RcptName = QStringList{QStringLiteral("you@peer.test")};
        client.HdrFrom = QStringLiteral("Qor <me@qor.test>");
        client.HdrTo = QStringLiteral("you@peer.test");
        client.HdrSubject = QStringLiteral("Hello");
        client.OnRequestDone = [this](TCustomSmtpClient*, TSmtpRequest rq, int e) {
            done.push_back({rq, e});
        };
        // Line numbers count from 1, so line n is body[n - 1]. Asking past the end clears more,
        // which ends the text; an empty body ends it at the first call.
        client.OnGetData = [this](TCustomSmtpClient*, int lineNum, QString& line, bool& more) {
            if (lineNum > body.size())
                more = false;
            else
                line = body[lineNum - 1];
        };
    }
    // Runs one request to its end; returns its result.
    Done Run(const std::function<void()>& start) {
        // A request must report only from the event loop. A result inside start() would already
        // raise the count here.
        const size_t before = done.size();
        start();
        EXPECT_EQ(done.size(), before) << "a request must not end inside its call";
        EXPECT_TRUE(WaitUntil([&] { return done.size() > before; }));
        // When nothing was ever reported, this placeholder stands in, so back() is never taken on
        // an empty vector.
        return done.empty() ? Done{rqConnect, -1} : done.back();
    }

    TSmtpClient client;
    QStringList body;
    std::vector<Done> done;
};

} // namespace

// A valid reply begins with three digits from 200 to 599, followed by a blank, a dash or nothing.
// The dash marks a continuation. The code is checked only for valid lines, and 199 and 600 fail on
// range alone.
TEST(TransportSmtpReply, OnlyThreeDigitCodesFrom200To599AreReplies) {
    const struct {
        const char* line;
        bool valid;
        int code;
        bool continuation;
    } cases[] = {
        {"250 ok", true, 250, false}, {"220-first", true, 220, true}, {"221", true, 221, false},
        {"599 x", true, 599, false},  {"199 x", false, 199, false},   {"600 x", false, 600, false},
        {"25 ok", false, 0, false},   {"2500 ok", false, 0, false},   {" 250 ok", false, 0, false},
        {"abc", false, 0, false},     {"", false, 0, false},          {"+250 x", false, 0, false}};
    for (const auto& c : cases) {
        const SmtpReply::Code code = SmtpReply::ParseCode(c.line);
        EXPECT_EQ(code.valid, c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(code.code, c.code) << c.line;
            EXPECT_EQ(code.continuation, c.continuation) << c.line;
        }
    }
}

TEST(TransportSmtpReply, ReaderSplitsLinesAndSeesOverflow) {
    SmtpReply::Reader r;
    // Thirteen bytes that end in a lone CR: only the first line is complete.
    r.Append("250-a\r\n250 b\r", 13);
    QByteArray line;
    ASSERT_TRUE(r.TakeLine(line));
    EXPECT_EQ(line, "250-a");
    // The CR without its LF is held back until the LF arrives.
    EXPECT_FALSE(r.TakeLine(line));
    r.Append("\n", 1);
    ASSERT_TRUE(r.TakeLine(line));
    EXPECT_EQ(line, "250 b");
    const QByteArray big(5000, 'x');
    // The return equals BufferSize, so an append stops at the buffer's size, and Overflowed
    // records that bytes were left out.
    EXPECT_EQ(r.Append(big.constData(), int(big.size())), SmtpReply::BufferSize);
    EXPECT_TRUE(r.Overflowed());
}

TEST(TransportSmtpEncoding, HeadersAndBodiesStaySevenBit) {
    const QDateTime at(QDate(2025, 1, 5), QTime(10, 0, 7), QTimeZone(3600));
    // Day name, day without a leading zero, month, year, time and a ±hhmm offset. A -3:30 zone
    // gives -0330.
    EXPECT_EQ(MessageEncoding::DateHeaderValue(at), QByteArray("Sun, 5 Jan 2025 10:00:07 +0100"));
    const QDateTime west(QDate(2024, 12, 31), QTime(23, 5, 0), QTimeZone(-3 * 3600 - 1800));
    EXPECT_EQ(MessageEncoding::DateHeaderValue(west),
              QByteArray("Tue, 31 Dec 2024 23:05:00 -0330"));
    EXPECT_EQ(MessageEncoding::EncodeWords(QStringLiteral("plain")), QByteArray("plain"));
    // ASCII text passes unchanged. Non-ASCII text becomes a UTF-8 base64 encoded word.
    EXPECT_EQ(MessageEncoding::EncodeWords(QStringLiteral("Olá")),
              QByteArray("=?UTF-8?B?T2zDoQ==?="));
    // 100 é are 200 UTF-8 bytes, too many for one word, so they are split into several, each at
    // most 75 characters.
    const QByteArray longWord = MessageEncoding::EncodeWords(QString(100, QChar(0xE9)));
    for (const QByteArray& w : longWord.split(' '))
        EXPECT_LE(w.size(), 75);
    EXPECT_EQ(MessageEncoding::FoldedAddressHeader("To", QStringLiteral("Zoë <z@x.test>")),
              QByteArray("To: =?UTF-8?B?Wm/Dqw==?= <z@x.test>"));
    // "=" becomes =3D, é its two encoded UTF-8 bytes, and the trailing blank =20, so it cannot be
    // lost at a line end.
    EXPECT_EQ(MessageEncoding::QuotedPrintableLines(QStringLiteral("a=b é ")),
              QList<QByteArray>{"a=3Db =C3=A9=20"});
    // 200 é need several soft-broken lines, none over 76 characters.
    const QList<QByteArray> wrapped = MessageEncoding::QuotedPrintableLines(QString(200, u'é'));
    ASSERT_GT(wrapped.size(), 1);
    for (const QByteArray& l : wrapped)
        EXPECT_LE(l.size(), 76);
}

// The encoded words of a header value decoded and joined, folds and blanks between them gone.
QString DecodeWords(const QByteArray& value) {
    // Raw bytes of every word are joined before UTF-8 decoding, so a character split across two
    // encoded words comes back whole.
    QByteArray bytes;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="))
            .globalMatch(QString::fromLatin1(value));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

TEST(TransportSmtpEncoding, LongHeaderValuesAreFoldedWhole) {
    QString words;
    for (int i = 0; i < 150; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    const struct {
        const char* name;
        QString subject;
        bool encoded;
        int lineLimit;
    } cases[] = {
        {"not ASCII", QString(300, QChar(0xE9)) + QStringLiteral(" fim \U0001F600"), true, 76},
        {"ASCII with blanks", words.trimmed(), false, 78},
        {"ASCII word longer than a line", QString(1500, u'x'), true, 76}};
    for (const auto& c : cases) {
        const QByteArray folded = MessageEncoding::FoldedHeader("Subject", c.subject);
        ASSERT_TRUE(folded.startsWith("Subject: ")) << c.name;
        const QList<QByteArray> lines = folded.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            EXPECT_LE(line.size(), c.lineLimit) << c.name << " line " << i;
            // Every line but the last ends in CR, since the split was on LF; every line after the
            // first starts with a blank.
            EXPECT_TRUE(i == lines.size() - 1 || lines[i].endsWith('\r')) << c.name;
            EXPECT_TRUE(i == 0 || line.startsWith(' ')) << c.name;
        }
        // Skips the nine characters of "Subject: ".
        const QByteArray value = folded.mid(9);
        if (c.encoded) {
            // Once the folds are removed, single blanks separate the encoded words, each within 75
            // characters.
            for (const QByteArray& word : QByteArray(value).replace("\r\n", "").split(' '))
                EXPECT_LE(word.size(), 75) << c.name;
            EXPECT_EQ(DecodeWords(value), c.subject) << c.name;
        } else {
            // Plain folding only puts CR LF before existing blanks, so removing CR LF gives the
            // subject back.
            EXPECT_EQ(QString::fromLatin1(QByteArray(value).replace("\r\n", "")), c.subject)
                << c.name;
        }
    }
    EXPECT_EQ(MessageEncoding::FoldedHeader("Subject", QStringLiteral("Hello")),
              QByteArray("Subject: Hello"));
    // A display name that is not ASCII before an "address" no line can hold: no line passes the
    // SMTP limit.
    const QByteArray from = MessageEncoding::FoldedAddressHeader(
        "From", QStringLiteral("Zoë <") + QString(1200, u'a') + QStringLiteral("@x.test>"));
    for (const QByteArray& line : from.split('\n'))
        EXPECT_LE(line.size(), MessageEncoding::MaxLineLength + 1);
}

TEST_F(SmtpFixture, WholeDialogueWithSplitAndMergedReplies) {
    // The greeting comes as a continuation line, then its last line in a later packet.
    ScriptedPeer peer("220-hello\r\n220");
    Use(peer);
    client.OpenSession();
    // The rest of the greeting goes once the client has taken the first part and waits.
    ASSERT_TRUE(WaitUntil([&] { return peer.Client() != nullptr; }));
    // Draining the loop lets the client process the first part. done staying empty shows that a
    // partial reply does not end the request.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(done.empty());
    peer.Client()->write(" ready\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done.back(), (Done{rqConnect, 0}));
    EXPECT_EQ(peer.commands, QList<QByteArray>{"HELO qor.test"});
    // "." and ".dot" begin with a dot, so the end check below expects each doubled.
    body = {QStringLiteral("."), QStringLiteral(".dot"), QStringLiteral("plain")};
    client.HdrSubject = QStringLiteral("Olá");
    EXPECT_EQ(Run([&] { client.MailMessage(); }), (Done{rqMail, 0}));
    EXPECT_EQ(Run([&] { client.Quit(); }), (Done{rqQuit, 0}));
    EXPECT_EQ(peer.commands, (QList<QByteArray>{"HELO qor.test", "MAIL FROM:<me@qor.test>",
                                                "RCPT TO:<you@peer.test>", "DATA", ".", "QUIT"}));
    EXPECT_TRUE(peer.data.contains("\r\nSubject: =?UTF-8?B?T2zDoQ==?=\r\n"));
    EXPECT_TRUE(peer.data.startsWith("From: Qor <me@qor.test>\r\nTo: you@peer.test\r\n"));
    // An all-ASCII body is declared iso-8859-1, unlike the UTF-8 quoted-printable case further
    // down.
    EXPECT_TRUE(peer.data.contains("Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"));
    EXPECT_TRUE(QRegularExpression(
                    "\r\nDate: \\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n")
                    .match(QString::fromLatin1(peer.data))
                    .hasMatch());
    EXPECT_TRUE(peer.data.endsWith("\r\n\r\n..\r\n..dot\r\nplain\r\n")) << peer.data.constData();
    // Standard closes the connection after QUIT's 221.
    ASSERT_TRUE(WaitUntil([&] { return !client.Connected(); }));
}

TEST_F(SmtpFixture, EachMessageHasItsOwnIdAndEndsWhereItsTextEnds) {
    ScriptedPeer peer;
    Use(peer);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    const struct {
        QStringList body;
        QByteArray text; // after the blank line that ends the header
    } messages[] = {{{QStringLiteral("first"), QStringLiteral("last\n")}, "first\r\nlast\r\n"},
                    {{QStringLiteral("only"), QString(), QString()}, "only\r\n"},
                    {{QString()}, ""}};
    QSet<QString> ids;
    for (const auto& m : messages) {
        body = m.body;
        peer.data.clear();
        ASSERT_EQ(Run([&] { client.MailMessage(); }).error, 0);
        const QString data = QString::fromLatin1(peer.data);
        const QRegularExpressionMatch id =
            QRegularExpression("\r\nMessage-ID: (<[0-9a-z.]+@qor\\.test>)\r\n(?:.+\r\n)*\r\n")
                .match(data);
        EXPECT_TRUE(id.hasMatch()) << peer.data.constData();
        ids.insert(id.captured(1));
        EXPECT_EQ(peer.data.mid(id.capturedEnd()), m.text) << peer.data.constData();
    }
    EXPECT_EQ(ids.size(), 3);
}

// The domain comes from the header address, else from the envelope address, else from the sign-on
// name. An address literal and localhost are passed over. A non-ASCII domain appears in its ASCII
// form, and a malformed one with nothing else falls back to localhost.localdomain.
TEST(TransportMessageId, IsOnTheSendersDomain) {
    const struct {
        const char* headerFrom;
        const char* envelopeFrom;
        const char* signOn;
        const char* domain;
    } cases[] = {
        {"Qor <me@qor.test>", "bounce@other.test", "helo.test", "qor.test"},
        {"me@qor.test", "", "", "qor.test"},
        {"Zoë <me@bücher.example>", "", "", "xn--bcher-kva.example"},
        {"no address", "bounce@other.test", "helo.test", "other.test"},
        {"me@[127.0.0.1]", "me@localhost", "helo.test", "helo.test"},
        {"me@bad..test", "", "", "localhost.localdomain"},
    };
    for (const auto& c : cases) {
        const QByteArray id =
            NewMessageId(QString::fromUtf8(c.headerFrom), QString::fromUtf8(c.envelopeFrom),
                         QString::fromUtf8(c.signOn));
        EXPECT_TRUE(id.startsWith('<') && id.endsWith("@" + QByteArray(c.domain) + ">"))
            << c.headerFrom << " " << id.constData();
    }
    // Two identifiers made from the same inputs still differ.
    EXPECT_NE(NewMessageId("a@b.test", "", ""), NewMessageId("a@b.test", "", ""));
}

TEST_F(SmtpFixture, RepliesMergedIntoOnePacketAreTakenInTurn) {
    // The HELO reply arrives with the greeting, before HELO has even been sent.
    ScriptedPeer peer(
        "220 ready\r\n250 early\r\n", [](ScriptedPeer& p, const QByteArray& line) -> QByteArray {
            // HELO gets no answer of its own. The 250 already sent with the greeting is the only
            // one the client can take for it.
            return line.startsWith("HELO") ? QByteArray() : ScriptedPeer::Standard(p, line);
        });
    Use(peer);
    EXPECT_EQ(Run([&] { client.OpenSession(); }), (Done{rqConnect, 0}));
    EXPECT_EQ(client.LastResponse(), QStringLiteral("250 early"));
    // A single report shows the early 250 was used once, not taken again as a later reply.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(SmtpFixture, NonAsciiBodyGoesQuotedPrintable) {
    ScriptedPeer peer;
    Use(peer);
    body = {QStringLiteral("Não = sim")};
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    ASSERT_EQ(Run([&] { client.MailMessage(); }).error, 0);
    EXPECT_TRUE(peer.data.contains("Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n"));
    // "=" becomes =3D, so the equals sign stays data.
    EXPECT_TRUE(peer.data.endsWith("\r\n\r\nN=C3=A3o =3D sim\r\n"));
}

// Every CR and LF of the data is one half of a CR LF pair.
bool OnlyWholeLineBreaks(const QByteArray& data) {
    // Equal counts of CR, LF and CR LF mean no lone CR or LF got into the data.
    return data.count('\r') == data.count("\r\n") && data.count('\n') == data.count("\r\n");
}

TEST_F(SmtpFixture, LineBreaksInsideBodyLinesCannotEndTheMessage) {
    const struct {
        const char* name;
        QStringList body;
        QByteArray text; // as the server must see it after the blank line
    } cases[] = {{"CR LF, CR and LF",
                  {QStringLiteral("x\r\n.\r\nMAIL FROM:<a@b>"), QStringLiteral("a\rb\nc\r"),
                   QStringLiteral(".\n.")},
                  "x\r\n..\r\nMAIL FROM:<a@b>\r\na\r\nb\r\nc\r\n\r\n..\r\n..\r\n"},
                 {"quoted-printable",
                  {QStringLiteral("é\n.\nRCPT TO:<c@d>")},
                  "=C3=A9\r\n..\r\nRCPT TO:<c@d>\r\n"},
                 {"long lines are split, not cut",
                  {QString(2500, u'a'), "." + QString(998, u'b')},
                  QByteArray(998, 'a') + "\r\n" + QByteArray(998, 'a') + "\r\n" +
                      QByteArray(504, 'a') + "\r\n.." + QByteArray(996, 'b') + "\r\n" +
                      QByteArray(2, 'b') + "\r\n"}};
    for (const auto& c : cases) {
        ScriptedPeer peer;
        Use(peer);
        done.clear();
        body = c.body;
        ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0) << c.name;
        EXPECT_EQ(Run([&] { client.MailMessage(); }), (Done{rqMail, 0})) << c.name;
        EXPECT_EQ(Run([&] { client.Quit(); }), (Done{rqQuit, 0})) << c.name;
        EXPECT_EQ(peer.commands,
                  (QList<QByteArray>{"HELO qor.test", "MAIL FROM:<me@qor.test>",
                                     "RCPT TO:<you@peer.test>", "DATA", ".", "QUIT"}))
            << c.name;
        // The blank line that ends the header comes just before the expected text.
        EXPECT_TRUE(peer.data.endsWith("\r\n\r\n" + c.text)) << c.name << peer.data.constData();
        EXPECT_TRUE(OnlyWholeLineBreaks(peer.data)) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return !client.Connected(); }));
    }
}

TEST_F(SmtpFixture, ALongSubjectArrivesFoldedAndWhole) {
    ScriptedPeer peer;
    Use(peer);
    // 400 ã and an ASCII tail with "=", so both encoding and folding are exercised.
    client.HdrSubject = QString(400, QChar(0xE3)) + QStringLiteral(" = fim");
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    ASSERT_EQ(Run([&] { client.MailMessage(); }).error, 0);
    const qsizetype start = peer.data.indexOf("\r\nSubject: ") + 2;
    qsizetype end = start;
    // A CR LF followed by a blank is a fold inside the header, so the search moves past it. The
    // first CR LF not followed by a blank ends the Subject.
    while ((end = peer.data.indexOf("\r\n", end)) >= 0 && peer.data[end + 2] == ' ')
        end += 2;
    ASSERT_GT(end, start);
    const QByteArray header = peer.data.mid(start, end - start);
    for (const QByteArray& line : header.split('\n'))
        EXPECT_LE(line.size(), 77); // 76 and the CR
    EXPECT_EQ(DecodeWords(header), client.HdrSubject);
}

TEST_F(SmtpFixture, AttachmentNamesCannotBreakThePartHeader) {
    QTemporaryDir dir;
    // A file name holding CR LF, a lone dot on its own line, a command and quotes.
    const QString path = dir.filePath(QStringLiteral("a\r\n.\r\nQUIT \"x\".txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hi");
    f.close();
    client.SetEmailFiles({path});
    ScriptedPeer peer;
    Use(peer);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    ASSERT_EQ(Run([&] { client.MailMessage(); }).error, 0);
    EXPECT_EQ(peer.commands.size(), 5); // HELO, MAIL, RCPT, DATA and the end mark
    // CR and LF are dropped and the quotes become underscores, so the name stays inside one quoted
    // header line.
    EXPECT_TRUE(peer.data.contains("\tfilename=\"a.QUIT _x_.txt\"\r\n")) << peer.data.constData();
    EXPECT_TRUE(OnlyWholeLineBreaks(peer.data));
}

TEST_F(SmtpFixture, RepliesThatAreNotRepliesFailWith500AndClose) {
    for (const QByteArray& bad : {QByteArray("hello there\r\n"), QByteArray("099 low\r\n"),
                                  QByteArray("700 high\r\n"), QByteArray(5000, 'x')}) {
        ScriptedPeer peer("220 ok\r\n", [bad](ScriptedPeer&, const QByteArray&) { return bad; });
        Use(peer);
        done.clear();
        EXPECT_EQ(Run([&] { client.OpenSession(); }), (Done{rqConnect, 500}))
            << bad.left(20).constData();
        EXPECT_TRUE(client.ErrorMessage().startsWith(QStringLiteral("500 ")));
        EXPECT_FALSE(client.Connected());
        // Draining the loop shows the failure is reported once, with nothing after the close.
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(done.size(), 1u);
    }
}

// A refused greeting ends the request with the server's own code, and the connection stays for
// the QUIT that is still owed.
TEST_F(SmtpFixture, GreetingRefusedEndsWithItsCodeAndLeavesRoomForQuit) {
    for (const char* greeting : {"554 go away", "421 closing down"}) {
        ScriptedPeer peer(QByteArray(greeting) + "\r\n");
        Use(peer);
        done.clear();
        EXPECT_EQ(Run([&] { client.OpenSession(); }),
                  (Done{rqConnect, QByteArray(greeting).left(3).toInt()}));
        EXPECT_EQ(client.ErrorMessage(), QString::fromLatin1(greeting));
        EXPECT_TRUE(peer.commands.isEmpty());
        ASSERT_TRUE(client.Connected()) << greeting;
        EXPECT_EQ(Run([&] { client.Quit(); }), (Done{rqQuit, 0}));
        EXPECT_EQ(peer.commands, QList<QByteArray>{"QUIT"});
        ASSERT_TRUE(WaitUntil([&] { return !client.Connected(); }));
    }
}

// One reply may hold a bounded number of lines and bytes: past either, however it would have
// ended, the request fails at once and the connection closes.
TEST_F(SmtpFixture, AReplyPastItsBoundsFails) {
    // Builds count continuation lines plus a final "250 ok", so a reply holds count + 1 lines.
    const auto lines = [](int count, int length) {
        QByteArray reply;
        for (int i = 0; i < count; ++i)
            reply += "250-" + QByteArray(length, 'x') + "\r\n";
        return reply + "250 ok\r\n";
    };
    const struct {
        const char* name;
        QByteArray reply;
        int result;
    } cases[] = {{"a long reply of short lines", lines(SmtpReply::MaxReplyLines - 1, 40), 0},
                 {"a reply of too many lines", lines(SmtpReply::MaxReplyLines, 40), 500},
                 {"a reply of too many bytes", lines(20, SmtpReply::MaxReplyBytes / 19), 500}};
    for (const auto& c : cases) {
        ScriptedPeer peer("220 ok\r\n", [&c](ScriptedPeer&, const QByteArray&) { return c.reply; });
        Use(peer);
        done.clear();
        EXPECT_EQ(Run([&] { client.OpenSession(); }), (Done{rqConnect, c.result})) << c.name;
        EXPECT_EQ(client.Connected(), c.result == 0) << c.name;
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(done.size(), 1u) << c.name;
        // Ends the still-open connection of the passing case before the next peer is used.
        client.Abort();
    }
}

TEST_F(SmtpFixture, RefusedMailFromEndsTheMessageAtOnce) {
    ScriptedPeer peer("220 ok\r\n", [](ScriptedPeer& p, const QByteArray& line) -> QByteArray {
        if (line.startsWith("MAIL"))
            return "550 no senders today\r\n";
        return ScriptedPeer::Standard(p, line);
    });
    Use(peer);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    EXPECT_EQ(Run([&] { client.MailMessage(); }), (Done{rqMail, 550}));
    EXPECT_EQ(client.ErrorMessage(), QStringLiteral("550 no senders today"));
    // The 550 to MAIL ends the message at once, before any RCPT.
    EXPECT_EQ(peer.commands.size(), 2); // HELO and MAIL, no RCPT
}

TEST_F(SmtpFixture, LineBreaksInAddressesAndHeadersAreRefused) {
    ScriptedPeer peer;
    Use(peer);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    client.FromName = QStringLiteral("me@qor.test>\r\nRCPT TO:<victim@x.test");
    // Checked before anything is written: the throw comes inside the call, and no command reaches
    // the peer.
    EXPECT_THROW(client.MailFrom(), SmtpException);
    client.FromName = QStringLiteral("me@qor.test");
    ASSERT_EQ(Run([&] { client.MailFrom(); }).error, 0);
    client.RcptName = QStringList{QStringLiteral("a@x.test\nDATA")};
    EXPECT_THROW(client.RcptTo(), SmtpException);
    client.RcptName = QStringList{QStringLiteral("a@x.test")};
    ASSERT_EQ(Run([&] { client.RcptTo(); }).error, 0);
    client.HdrSubject = QStringLiteral("hi\r\nBcc: everyone@x.test");
    EXPECT_THROW(client.Data(), SmtpException);
    // A NUL character is refused like a line break.
    client.HdrSubject = QString(QChar(0)) + "x";
    EXPECT_THROW(client.Data(), SmtpException);
    EXPECT_EQ(peer.commands.size(), 3); // HELO, MAIL, RCPT
}

TEST_F(SmtpFixture, QuitWithoutConnectionEndsLaterWithoutTraffic) {
    ScriptedPeer peer;
    Use(peer);
    // Without a connection, QUIT still reports 0, and still only from the event loop.
    EXPECT_EQ(Run([&] { client.Quit(); }), (Done{rqQuit, 0}));
    EXPECT_EQ(peer.connections, 0);
}

TEST_F(SmtpFixture, AbortDropsThePendingRequest) {
    ScriptedPeer peer("220 ok\r\n", [](ScriptedPeer&, const QByteArray& line) -> QByteArray {
        return line.startsWith("HELO") ? "250 ok\r\n" : QByteArray(); // silent after HELO
    });
    Use(peer);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    // MAIL FROM is sent but never answered, so the request stays pending.
    client.MailFrom();
    ASSERT_TRUE(WaitUntil([&] { return peer.commands.size() == 2; }));
    client.Abort();
    ASSERT_TRUE(RunUntilIdle());
    // Only the connect result exists. Abort ends the pending request without reporting it and
    // leaves the client ready.
    EXPECT_EQ(done.size(), 1u);
    EXPECT_EQ(client.State(), smtpReady);
}

// Giving up a request that waits for its reply still says QUIT, and only QUIT's end is told;
// while message text is on its way QUIT would be read as text, so the connection is dropped.
TEST_F(SmtpFixture, AbandonAndQuitNeverPutsQuitInTheMessage) {
    ScriptedPeer mute("220 ok\r\n", [](ScriptedPeer& p, const QByteArray& line) -> QByteArray {
        return line.startsWith("MAIL") ? QByteArray() : ScriptedPeer::Standard(p, line);
    });
    Use(mute);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    client.MailFrom();
    ASSERT_TRUE(WaitUntil([&] { return mute.commands.size() == 2; }));
    // AbandonAndQuit returns true when it can still send QUIT. Only QUIT's result is reported.
    EXPECT_EQ(Run([&] { EXPECT_TRUE(client.AbandonAndQuit()); }), (Done{rqQuit, 0}));
    EXPECT_EQ(mute.commands.last(), "QUIT");
    ASSERT_TRUE(RunUntilIdle());
    // Connect and QUIT: the abandoned MAIL FROM never reports.
    EXPECT_EQ(done.size(), 2u); // the MAIL FROM never ends

    ScriptedPeer stalling("220 ok\r\n", [](ScriptedPeer& p, const QByteArray& line) {
        if (line == "DATA")
            p.readPerTick = 0; // the message is never read
        return ScriptedPeer::Standard(p, line);
    });
    // A megabyte per tick reads everything at first. The throttle setup also shrinks the receive
    // buffer, and readPerTick drops to 0 at DATA.
    stalling.Throttle(1 << 20);
    Use(stalling);
    // 80000 lines of about 79 bytes come to over 6 MB.
    for (int i = 0; i < 80000; ++i) // far more than the network's buffers hold
        body << QString(72, u'a') + QString::number(i);
    done.clear();
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    ASSERT_EQ(Run([&] { client.MailFrom(); }).error, 0);
    ASSERT_EQ(Run([&] { client.RcptTo(); }).error, 0);
    client.Data();
    ASSERT_TRUE(WaitUntil([&] { return stalling.readPerTick == 0; }));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(client.State(), smtpInternalReady); // the text waits for the network
    // Mid-text, QUIT would be read as part of the message. AbandonAndQuit returns false and drops
    // the connection instead.
    EXPECT_FALSE(client.AbandonAndQuit());
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(RunUntilIdle());
    // Connect, MAIL FROM and RCPT TO: DATA never reports.
    EXPECT_EQ(done.size(), 3u); // the data never ends
    EXPECT_FALSE(stalling.commands.contains("QUIT"));
}

TEST_F(SmtpFixture, ResetDuringDataEndsWith10004) {
    ScriptedPeer peer("220 ok\r\n", [](ScriptedPeer& p, const QByteArray& line) -> QByteArray {
        if (line == "DATA") {
            // The reset is queued so that the 354 is returned first. The client is then cut off
            // while it still sends 2000 lines.
            QTimer::singleShot(0, &p, [&p] { p.Client()->abort(); });
            return "354 go\r\n";
        }
        return "250 ok\r\n";
    });
    Use(peer);
    for (int i = 0; i < 2000; ++i)
        body << QStringLiteral("line %1 of a long message").arg(i);
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    EXPECT_EQ(Run([&] { client.MailMessage(); }), (Done{rqMail, 10004}));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(done.size(), 2u);
}

TEST_F(SmtpFixture, AttachmentGoesAsBase64Lines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notice.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 46 bytes: one full base64 line of 45 bytes, which is 60 characters, then the last byte on a
    // line of its own.
    f.write(QByteArray(46, 'A'));
    f.close();
    // A missing file throws at once, when the list is set.
    EXPECT_THROW(client.SetEmailFiles({dir.filePath(QStringLiteral("missing"))}), SmtpException);
    client.SetEmailFiles({path, QStringLiteral("  ")});
    ScriptedPeer peer;
    Use(peer);
    body = {QStringLiteral("see attached")};
    ASSERT_EQ(Run([&] { client.OpenSession(); }).error, 0);
    ASSERT_EQ(Run([&] { client.MailMessage(); }).error, 0);
    const QString text = QString::fromLatin1(peer.data);
    EXPECT_TRUE(text.contains(QRegularExpression(
        "Content-Type: multipart/mixed;\r\n\tboundary=\"= Multipart Boundary \\d{10}\"\r\n")));
    const QByteArray line60 = QByteArray(45, 'A').toBase64();
    // The file's part begins after the blank line that closes its header, with the 60-character
    // line first.
    EXPECT_TRUE(peer.data.contains("\tfilename=\"notice.bin\"\r\n\r\n" + line60 + "\r\nQQ==\r\n"));
    EXPECT_TRUE(peer.data.contains("see attached\r\n"));
    // The last 14 bytes are the 10 boundary digits, "--" and CR LF. The message must end with that
    // same boundary closed.
    EXPECT_TRUE(peer.data.endsWith("\r\n\r\n--= Multipart Boundary " +
                                   peer.data.right(14).left(10) + "--\r\n"));
}
