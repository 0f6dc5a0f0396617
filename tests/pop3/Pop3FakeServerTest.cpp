// The worker against a scripted server: refusals, drops, silence, cancel and hostile replies.
#include "FakePop3Server.h"
#include "Pop3Thread.h"
#include "RequestRecorder.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Keys that name messages by their UIDL alone.
QList<Pop3MessageKey> ByUidl(const QList<QByteArray>& uidls) {
    // Each key gets only its UIDL and keeps every other field at its default, so the worker can
    // match it by UIDL alone. An empty UIDL is passed on as is, which
    // GoneOrAmbiguousUidlsAreNotTouched relies on.
    QList<Pop3MessageKey> keys;
    for (const QByteArray& uidl : uidls) {
        Pop3MessageKey key;
        key.uidl = uidl;
        keys.append(key);
    }
    return keys;
}

// Each test gets a fresh fake server holding three messages. The worker thread is made only by
// start(), so a test can script replies before any connection is opened.
class Pop3FakeServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs without a listening server.
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.6")));
        // Message i gets UIDL uid-i, so for example "DELE 2" in a script refers to uid-2.
        for (int i = 1; i <= 3; ++i)
            server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
    }

    Pop3Account account() const {
        return {server.host(), server.port(), QStringLiteral("alice"), QStringLiteral("secret")};
    }

    // Starts the worker thread; options take effect for the whole test.
    Pop3Worker* start(Pop3SessionOptions options = {5000, 1 << 20}) {
        // The options are fixed when the thread is built. The recorder is attached before the
        // caller can make its first request.
        thread = std::make_unique<Pop3Thread>(options);
        recorder = std::make_unique<RequestRecorder>(thread->worker());
        return thread->worker();
    }

    // Matches by prefix, so "QUIT" counts a QUIT line whatever follows it. Tests that need an
    // exact line use received.contains instead.
    bool receivedCommand(const QByteArray& word) const {
        return std::any_of(server.received.cbegin(), server.received.cend(),
                           [&](const QByteArray& line) { return line.startsWith(word); });
    }

    FakePop3Server server;
    std::unique_ptr<Pop3Thread> thread;
    // Declared after thread, so it is destroyed first, while the worker it watches still exists.
    std::unique_ptr<RequestRecorder> recorder;
};

TEST_F(Pop3FakeServer, CheckReadsEveryMessageWithItsUidl) {
    start()->checkAccount(account());
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
    EXPECT_EQ(recorder->mailboxCount, 3);
    ASSERT_EQ(recorder->fetched.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Pop3FetchedMessage& m = recorder->fetched[i];
        // Positions are 1-based and follow the server's numbering, so fetched[0] is message 1.
        EXPECT_EQ(m.position, i + 1);
        EXPECT_EQ(m.info.uidl, "uid-" + QByteArray::number(i + 1));
        EXPECT_TRUE(m.whole);
        EXPECT_EQ(m.data, server.messages[i].content);
    }
    EXPECT_TRUE(receivedCommand("QUIT"));
}

TEST_F(Pop3FakeServer, RefusedDeleIsReportedAndTheRunGoesOn) {
    // Only DELE 2 is refused. The DELE before it and the DELE after it still go out, and the QUIT
    // then commits them.
    server.script("DELE 2", {"-ERR message locked\r\n"});
    start()->deleteMessages(account(), ByUidl({"uid-1", "uid-2", "uid-3"}));
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
    ASSERT_TRUE(recorder->report);
    EXPECT_TRUE(recorder->report->committed);
    // The indices refer to the key list that was passed in, not to message numbers: 0 and 2 are
    // uid-1 and uid-3, and 1 is the refused uid-2.
    EXPECT_EQ(recorder->report->deleted, QList<int>({0, 2}));
    EXPECT_EQ(recorder->report->refused, QList<int>({1}));
    ASSERT_EQ(recorder->errors.size(), 1);
    EXPECT_EQ(recorder->errors[0].error, Pop3Error::ServerRefused);
    EXPECT_EQ(recorder->errors[0].serverText, QString("message locked"));
    EXPECT_TRUE(server.received.contains("DELE 3"));
}

TEST_F(Pop3FakeServer, DeletionsCountOnlyWhenQuitIsConfirmed) {
    struct Case {
        const char* name;
        FakePop3Server::Scripted quit;
        Pop3Error error;
        bool quitRefused;
    };
    const Case cases[] = {
        {"dropped before the reply", {"", true}, Pop3Error::ConnectionLost, false},
        {"refused", {"-ERR could not expunge\r\n", true}, Pop3Error::ServerRefused, true},
    };
    // One worker serves both cases. reset() clears what the recorder saw, and each script call
    // replaces the QUIT reply used by the previous case.
    Pop3Worker* worker = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->reset();
        server.script("QUIT", c.quit);
        worker->deleteMessages(account(), ByUidl({"uid-1", "uid-3"}));
        ASSERT_TRUE(recorder->waitFinished());
        EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
        ASSERT_TRUE(recorder->report);
        EXPECT_FALSE(recorder->report->committed);
        // Both cases leave deleted empty. quitRefused alone tells a -ERR to QUIT apart from a
        // connection that dropped before any reply came.
        EXPECT_EQ(recorder->report->quitRefused, c.quitRefused);
        EXPECT_TRUE(recorder->report->deleted.isEmpty());
        ASSERT_EQ(recorder->errors.size(), 1);
        EXPECT_EQ(recorder->errors[0].error, c.error);
    }
}

TEST_F(Pop3FakeServer, ConnectionDroppedBeforeQuitDeletesNothing) {
    // Scripted like the dropped QUIT above. DELE 1 was already answered, but without a QUIT the
    // report counts no deletion.
    server.script("DELE 3", {"", true});
    start()->deleteMessages(account(), ByUidl({"uid-1", "uid-3"}));
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
    ASSERT_TRUE(recorder->report);
    EXPECT_FALSE(recorder->report->committed);
    EXPECT_TRUE(recorder->report->deleted.isEmpty());
    EXPECT_FALSE(receivedCommand("QUIT"));
}

TEST_F(Pop3FakeServer, GoneOrAmbiguousUidlsAreNotTouched) {
    // Makes the third message share uid-2 with the second, so uid-2 names two messages.
    server.messages[2].uidl = "uid-2"; // two messages claim the same id
    start()->deleteMessages(account(), ByUidl({"uid-1", "uid-9", "uid-2", ""}));
    ASSERT_TRUE(recorder->waitFinished());
    ASSERT_TRUE(recorder->report);
    EXPECT_TRUE(recorder->report->committed);
    // Keys 1 to 3 are the absent uid-9, the ambiguous uid-2 and the empty UIDL. All three land in
    // missing, and no DELE goes out for either message that holds uid-2.
    EXPECT_EQ(recorder->report->deleted, QList<int>({0}));
    EXPECT_EQ(recorder->report->missing, QList<int>({1, 2, 3}));
    EXPECT_TRUE(server.received.contains("DELE 1"));
    EXPECT_FALSE(server.received.contains("DELE 2"));
    EXPECT_FALSE(server.received.contains("DELE 3"));
}

TEST_F(Pop3FakeServer, SilentServerTimesOutWithoutHanging) {
    struct Case {
        const char* name;
        bool silentGreeting;
        QByteArray command;
        FakePop3Server::Scripted reply;
    };
    const Case cases[] = {
        {"greeting", true, {}, {}},
        {"LIST", false, "LIST", {}},
        {"RETR half sent", false, "RETR 2", {"+OK\r\nFrom: a@b\r\nSubject: cut"}},
    };
    // The first option is lowered from the 5000 used elsewhere to 300, so each silent point must
    // give Timeout well inside the 5000 ms bound below.
    Pop3Worker* worker = start({300, 1 << 20});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->reset();
        // Set for every case because the first case silences the greeting and the server keeps it.
        server.greeting =
            c.silentGreeting ? FakePop3Server::Scripted{} : FakePop3Server::Scripted{"+OK\r\n"};
        if (!c.command.isEmpty())
            server.script(c.command, c.reply);
        QElapsedTimer clock;
        clock.start();
        worker->checkAccount(account());
        ASSERT_TRUE(recorder->waitFinished(10'000));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
        ASSERT_EQ(recorder->errors.size(), 1);
        EXPECT_EQ(recorder->errors[0].error, Pop3Error::Timeout);
        // Removes this case's script so the next case reaches its own silent point. The greeting
        // case has no command, so it passes an empty one.
        server.unscript(c.command);
    }
}

TEST_F(Pop3FakeServer, CancelMidCheckEndsQuietlyAtOnce) {
    server.script("RETR 2", {}); // the server goes silent on the second message
    // With the first option at 30,000 the silent RETR 2 cannot time out within the test's bounds,
    // so only cancel() can end the run in under 5000 ms.
    Pop3Worker* worker = start({30'000, 1 << 20});
    worker->checkAccount(account());
    // Waiting for the first message makes the cancel land while RETR 2 is awaiting its reply.
    ASSERT_TRUE(recorder->waitFetched(1));
    QElapsedTimer clock;
    clock.start();
    worker->cancel();
    ASSERT_TRUE(recorder->waitFinished(10'000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Cancelled);
    EXPECT_TRUE(recorder->errors.isEmpty());
    EXPECT_EQ(recorder->fetched.size(), 1);
    EXPECT_FALSE(receivedCommand("QUIT"));

    // A request made after the cancel runs normally.
    recorder->reset();
    // The same worker takes a new request after the cancel, and uid-3 is deleted normally.
    worker->deleteMessages(account(), ByUidl({"uid-3"}));
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
}

TEST_F(Pop3FakeServer, CancelledDeletionSendsNoQuit) {
    server.script("DELE 1", {}); // silent
    Pop3Worker* worker = start({30'000, 1 << 20});
    worker->deleteMessages(account(), ByUidl({"uid-1", "uid-2"}));
    // Cancels only once the server has seen DELE 1, so the run is waiting for that reply. Without
    // a QUIT, nothing is committed.
    ASSERT_TRUE(QorTest::WaitUntil([&] { return server.received.contains("DELE 1"); }, 10'000));
    worker->cancel();
    ASSERT_TRUE(recorder->waitFinished(10'000));
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Cancelled);
    ASSERT_TRUE(recorder->report);
    EXPECT_FALSE(recorder->report->committed);
    EXPECT_FALSE(receivedCommand("QUIT"));
}

TEST_F(Pop3FakeServer, LineBreaksInCredentialsAreRefusedUnsent) {
    // A CRLF followed by a second command, a lone LF, and an embedded NUL, which survives because
    // fromUtf8 is given the length 6.
    const QString bad[] = {QStringLiteral("alice\r\nDELE 1"), QStringLiteral("alice\n"),
                           QString::fromUtf8("al\0ice", 6)};
    Pop3Worker* worker = start();
    for (const QString& text : bad) {
        for (bool inPassword : {false, true}) {
            recorder->reset();
            Pop3Account a = account();
            (inPassword ? a.password : a.user) = text;
            worker->checkAccount(a);
            ASSERT_TRUE(recorder->waitFinished());
            ASSERT_EQ(recorder->errors.size(), 1);
            EXPECT_EQ(recorder->errors[0].error, Pop3Error::BadInput);
        }
    }
    // Zero connections shows that every bad value was refused before any socket was opened.
    EXPECT_EQ(server.connections, 0);
}

TEST_F(Pop3FakeServer, HostileListingsNeverCrash) {
    // Numbers 0 and beyond the count, a number that wraps in 32 bits, junk and a bad UIDL.
    server.script("LIST", {"+OK\r\n0 100\r\n1 120\r\n4294967298 5\r\njunk\r\n2 130\r\n"
                           "99 1\r\n3 -4\r\n.\r\n"});
    server.script("UIDL", {"+OK\r\n0 zero\r\n1 one\r\n2 \x01\x02\r\n7 seven\r\n.\r\n"});
    start()->checkAccount(account());
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
    // Only messages 1 and 2 are expected to survive. Message 3 is listed with size -4, and the
    // entries 0, 99 and junk are dropped.
    ASSERT_EQ(recorder->fetched.size(), 2);
    EXPECT_EQ(recorder->fetched[0].info.number, 1);
    EXPECT_EQ(recorder->fetched[0].info.uidl, QByteArray("one"));
    EXPECT_EQ(recorder->fetched[1].info.number, 2);
    // The UIDL line for message 2 is rejected, so the message is fetched with an empty UIDL rather
    // than skipped.
    EXPECT_TRUE(recorder->fetched[1].info.uidl.isEmpty());
}

TEST_F(Pop3FakeServer, ASizePastSixtyFourBitsIsReportedAndTheRestIsRead) {
    server.script("LIST", {"+OK\r\n1 120\r\n2 99999999999999999999999\r\n3 130\r\n.\r\n"});
    start()->checkAccount(account());
    ASSERT_TRUE(recorder->waitFinished());
    EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
    // The message whose size does not fit in 64 bits is reported as unlisted, and messages 1 and 3
    // are still fetched.
    EXPECT_EQ(recorder->unlisted, QList<int>{2});
    ASSERT_EQ(recorder->fetched.size(), 2);
    EXPECT_EQ(recorder->fetched[0].info.number, 1);
    EXPECT_EQ(recorder->fetched[1].info.number, 3);
}

// A reply may be at most half again the size LIST gave (servers that count a line end as one
// octet, or estimate the size), and a header no larger than the header limit, whatever the size
// cap says.
TEST_F(Pop3FakeServer, RepliesAreBoundedByTheListedSize) {
    QByteArray longHeader = "+OK\r\nSubject: big\r\n";
    // Grows past 2 MiB (2 << 20 = 2,097,152 bytes), far beyond what the header case may accept.
    while (longHeader.size() < (2 << 20))
        longHeader += "X-Filler: " + QByteArray(70, 'h') + "\r\n";
    longHeader += "\r\n.\r\n";
    // Short lines: counting each line end as one octet makes the listed size a seventh smaller.
    QByteArray shortLines = "Subject: short lines\r\n\r\n";
    for (int i = 0; i < 4500; ++i)
        shortLines += "short\r\n";
    server.messages[0].content = shortLines;
    // The 24-byte header plus 4500 lines of 7 bytes give 31,524 bytes with 4502 line ends, so
    // lfCounted is 27,022. Half again that is 40,533, which still covers the real size.
    const qint64 lfCounted = shortLines.size() - shortLines.count('\n');
    struct Case {
        const char* name;
        QByteArray list;
        QByteArray command;
        QByteArray reply;
        Pop3Error error;
    };
    const Case cases[] = {
        {"RETR of 200 KB listed as 300 bytes", "1 300", "RETR 1",
         "+OK\r\n" + QByteArray(200'000, 'x') + "\r\n.\r\n", Pop3Error::TooLarge},
        {"TOP of 200 KB listed as 60000 bytes", "1 60000", "TOP 1 0",
         "+OK\r\nSubject: x\r\n" + QByteArray(200'000, 'x') + "\r\n\r\n.\r\n", Pop3Error::TooLarge},
        {"TOP past the header limit", "1 10000000", "TOP 1 0", longHeader, Pop3Error::TooLarge},
        {"line ends counted as one octet", "1 " + QByteArray::number(lfCounted), "", "",
         Pop3Error::None},
    };
    // Only the first option is given, so every other option keeps its default.
    Pop3Worker* worker = start({5000}); // the default size cap of 64 MiB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->reset();
        server.script("LIST", {"+OK\r\n" + c.list + "\r\n.\r\n"});
        // STAT agrees with the one-line LIST, so the worker expects exactly one message.
        server.script("STAT", {"+OK 1 300\r\n"});
        // The last case scripts no command, so the server sends messages[0] as it really is.
        if (!c.command.isEmpty())
            server.script(c.command, {c.reply});
        worker->checkAccount(account());
        ASSERT_TRUE(recorder->waitFinished());
        if (c.error == Pop3Error::None) {
            EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
            ASSERT_EQ(recorder->fetched.size(), 1);
            EXPECT_EQ(recorder->fetched[0].data, shortLines);
        } else {
            EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
            ASSERT_EQ(recorder->errors.size(), 1);
            EXPECT_EQ(recorder->errors[0].error, c.error);
        }
        server.unscript(c.command);
    }
}

// Besides the idle time-out, each reply keeps a slowest pace: here 4 KiB in any 400 ms (the
// defaults are 60 KiB in any 60 s), so a short reply must be complete within 400 ms.
TEST_F(Pop3FakeServer, ATricklingReplyTimesOutWhileASteadyOneIsRead) {
    // The header is 18 bytes, plus 220 and a line end, which makes 240. "+OK\r\n" and ".\r\n"
    // frame it to 248 bytes, and at 20 ms each that is about 4960 ms.
    const QByteArray small = "Subject: small\r\n\r\n" + QByteArray(220, 'x') + "\r\n";
    server.messages[0].content = small;
    // 20,000 + 2 + 20,000 bytes, which framed as large comes to 40,012.
    server.messages[1] = {"uid-2", QByteArray(20'000, 'a') + "\r\n" + QByteArray(20'000, 'b')};
    const QByteArray small240 = "+OK\r\n" + small + ".\r\n"; // 240 bytes and the frame
    const QByteArray large = "+OK\r\n" + server.messages[1].content + "\r\n.\r\n";
    struct Case {
        const char* name;
        QByteArray command;
        FakePop3Server::Scripted reply;
        bool read;
    };
    const Case cases[] = {
        {"240 bytes, one every 20 ms", "RETR 1", {small240, false, 20, 1, 0}, false},
        {"8 KB at once, then a byte every 20 ms", "RETR 2", {large, false, 20, 1, 8'000}, false},
        {"40 KB at 80 KB/s", "RETR 2", {large, false, 25, 2'000, 0}, true},
    };
    Pop3Worker* worker = start({5000, 1 << 20, 10 * 1024, 400});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->reset();
        server.script(c.command, c.reply);
        QElapsedTimer clock;
        clock.start();
        worker->checkAccount(account());
        ASSERT_TRUE(recorder->waitFinished());
        if (c.read) {
            EXPECT_EQ(*recorder->outcome, Pop3Outcome::Completed);
            EXPECT_EQ(recorder->fetched.size(), 3);
        } else {
            // Sent whole, the trickle would take about 5 s or more.
            EXPECT_LT(clock.elapsed(), 3000);
            EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
            ASSERT_EQ(recorder->errors.size(), 1);
            EXPECT_EQ(recorder->errors[0].error, Pop3Error::Timeout);
            EXPECT_EQ(recorder->errors[0].serverText, "the server sent its reply too slowly");
        }
        server.unscript(c.command);
    }
}

TEST_F(Pop3FakeServer, BrokenRepliesEndTheCheckWithAnError) {
    struct Case {
        const char* name;
        QByteArray command;
        FakePop3Server::Scripted reply;
        Pop3Error error;
    };
    // 3 << 20 is 3 MiB, three times the 1 MiB cap set below.
    const QByteArray endless(3 << 20, 'x'); // past the 1 MiB cap, without a line end
    const Case cases[] = {
        {"reply without end", "RETR 1", {"+OK\r\n" + endless}, Pop3Error::TooLarge},
        {"line without end", "STAT", {endless}, Pop3Error::TooLarge},
        {"closed mid-message",
         "RETR 1",
         {"+OK\r\nSubject: cut\r\n", true},
         Pop3Error::ConnectionLost},
        {"negative count", "STAT", {"+OK -1 0\r\n"}, Pop3Error::Protocol},
        {"refused message", "RETR 2", {"-ERR cannot\r\n"}, Pop3Error::ServerRefused},
    };
    Pop3Worker* worker = start({5000, 1 << 20});
    // With PIPELINING offered the replies are read while later commands are in flight.
    for (bool pipelining : {false, true}) {
        // Each case runs twice, once without PIPELINING and once with it, and must give the same
        // error both times.
        server.offerPipelining = pipelining;
        for (const Case& c : cases) {
            // The trace names the mode, so a failure shows which of the two runs broke.
            SCOPED_TRACE(std::string(c.name) + (pipelining ? ", pipelined" : ""));
            recorder->reset();
            server.script(c.command, c.reply);
            worker->checkAccount(account());
            ASSERT_TRUE(recorder->waitFinished());
            EXPECT_EQ(*recorder->outcome, Pop3Outcome::Failed);
            ASSERT_EQ(recorder->errors.size(), 1);
            EXPECT_EQ(recorder->errors[0].error, c.error);
            server.unscript(c.command);
        }
    }
}

} // namespace
