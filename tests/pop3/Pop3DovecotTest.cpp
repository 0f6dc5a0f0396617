// The session and its worker against a real Dovecot with maildir fixtures.
#include "DovecotSuite.h"
#include "Pop3Session.h"
#include "Pop3Thread.h"
#include "RequestRecorder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Pop3Dovecot : public DovecotSuite<Pop3Dovecot> {
protected:
    static void SetUpTestSuite() {
        if (!DovecotServer::isInstalled())
            return;
        server = addServer(QStringLiteral("127.0.0.5"), 8);
        startServers();
    }

    // A fresh user for each test keeps the mailboxes apart.
    static QString user(int n) { return QStringLiteral("user%1").arg(n); }
    static Pop3Account account(const QString& user) {
        return {server->address(), server->port(), user, QStringLiteral("secret")};
    }
    static QByteArray messageId(int n) { return "<m" + QByteArray::number(n) + "@qor.test>"; }

    // Delivers messages 1..sizes.size() with the given sizes.
    static void fill(const QString& user, const QList<qint64>& sizes) {
        for (int i = 0; i < sizes.size(); ++i)
            server->deliver(user, MakeTestMessage(messageId(i + 1), sizes[i]));
    }

    Pop3Status openSession(Pop3Session& session, const QString& name) {
        Pop3Status s = session.connectToHost(server->address(), server->port());
        return s.ok() ? session.login(name, QStringLiteral("secret")) : s;
    }

    // The key of each message, looked up by its Message-ID through a check.
    QHash<QByteArray, Pop3MessageKey> keysById(Pop3Worker* worker, RequestRecorder& recorder,
                                               const QString& name) {
        recorder.reset();
        worker->checkAccount(account(name));
        EXPECT_TRUE(recorder.waitFinished());
        QHash<QByteArray, Pop3MessageKey> keys;
        for (const Pop3FetchedMessage& m : std::as_const(recorder.fetched))
            keys.insert(m.key.messageId, m.key);
        return keys;
    }

    static inline DovecotServer* server = nullptr;
};

TEST_F(Pop3Dovecot, LoginSucceedsAndAWrongPasswordIsRefused) {
    Pop3Session session;
    ASSERT_TRUE(openSession(session, user(1)).ok());
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_TRUE(session.quit().ok());

    ASSERT_TRUE(session.connectToHost(server->address(), server->port()).ok());
    Pop3Status wrong = session.login(user(1), QStringLiteral("wrong"));
    EXPECT_EQ(wrong.error, Pop3Error::LoginRefused);
    EXPECT_FALSE(wrong.serverText.isEmpty());
    EXPECT_FALSE(session.isLoggedIn());
}

TEST_F(Pop3Dovecot, CountSizesAndUidlsMatchTheMailbox) {
    const QList<qint64> sizes = {300, 1234, 50'000};
    fill(user(2), sizes);
    Pop3Session session;
    ASSERT_TRUE(openSession(session, user(2)).ok());
    int count = -1;
    ASSERT_TRUE(session.messageCount(&count).ok());
    EXPECT_EQ(count, 3);
    QList<Pop3MessageInfo> messages;
    ASSERT_TRUE(session.listMessages(&messages).ok());
    ASSERT_EQ(messages.size(), 3);
    QSet<QByteArray> uidls;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].number, i + 1);
        EXPECT_EQ(messages[i].size, sizes[i]);
        EXPECT_FALSE(messages[i].uidl.isEmpty());
        uidls.insert(messages[i].uidl);
    }
    EXPECT_EQ(uidls.size(), 3);

    QByteArray whole, header;
    ASSERT_TRUE(session.fetchMessage(2, &whole).ok());
    EXPECT_EQ(whole, MakeTestMessage(messageId(2), 1234));
    ASSERT_TRUE(session.fetchHeader(2, &header).ok());
    EXPECT_TRUE(header.startsWith("From: Sender"));
    EXPECT_TRUE(header.contains("Message-ID: " + messageId(2)));
    EXPECT_FALSE(header.contains("quick brown fox"));
    EXPECT_EQ(session.fetchMessage(4, &whole).error, Pop3Error::NoSuchMessage);
}

// Replies read with several commands in flight are the ones read one command at a time: the
// messages cross the stream's buffer, hold lines that start with "." and mix TOP with RETR.
TEST_F(Pop3Dovecot, PipelinedReadsMatchOneAtATime) {
    QList<QByteArray> delivered;
    for (int i = 1; i <= 40; ++i) {
        QByteArray message = MakeTestMessage(messageId(i), 200 + (i * 7919) % 40'000);
        if (i % 3 == 0)
            message += ".\r\n..\r\n.starts with a dot\r\n";
        delivered.append(message);
        ASSERT_TRUE(server->deliver(user(8), message));
    }
    QList<Pop3FetchRequest> requests;
    for (int i = 1; i <= delivered.size(); ++i)
        requests.append({i, i % 4 == 0});

    QList<QByteArray> oneAtATime;
    for (int depth : {1, 4, 32}) {
        SCOPED_TRACE(depth);
        Pop3SessionOptions options;
        options.pipelineDepth = depth;
        Pop3Session session(options);
        ASSERT_TRUE(openSession(session, user(8)).ok());
        QList<QByteArray> read;
        ASSERT_TRUE(
            session
                .fetchEach(requests,
                           [&](qsizetype index, const Pop3Status& status, QByteArray&& content) {
                               EXPECT_TRUE(status.ok()) << index;
                               EXPECT_EQ(index, read.size());
                               read.append(content);
                               return true;
                           })
                .ok());
        EXPECT_EQ(session.serverPipelines(), depth > 1); // Dovecot lists PIPELINING
        ASSERT_EQ(read.size(), delivered.size());
        for (int i = 0; i < read.size(); ++i) {
            if (requests[i].headerOnly)
                EXPECT_TRUE(delivered[i].startsWith(read[i])) << i;
            else
                EXPECT_EQ(read[i], delivered[i]) << i;
        }
        if (depth == 1)
            oneAtATime = read;
        else
            EXPECT_EQ(read, oneAtATime);
        EXPECT_TRUE(session.quit().ok());
    }
}

TEST_F(Pop3Dovecot, CheckReadsUpTo50000BytesWholeAndLargerOnesHeaderOnly) {
    fill(user(3), {50'000, 50'001});
    Pop3Thread thread;
    RequestRecorder recorder(thread.worker());
    for (bool webMail : {false, true}) {
        SCOPED_TRACE(webMail ? "WebMail" : "ordinary account");
        recorder.reset();
        Pop3Account a = account(user(3));
        a.webMail = webMail;
        thread.worker()->checkAccount(a);
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(*recorder.outcome, Pop3Outcome::Completed);
        EXPECT_EQ(recorder.mailboxCount, 2);
        ASSERT_EQ(recorder.fetched.size(), 2);
        const Pop3FetchedMessage& small = recorder.fetched[0];
        const Pop3FetchedMessage& large = recorder.fetched[1];
        EXPECT_EQ(small.info.size, 50'000);
        EXPECT_EQ(large.info.size, 50'001);
        EXPECT_EQ(small.whole, !webMail);
        EXPECT_EQ(small.data.size(), webMail ? small.data.size() : 50'000);
        EXPECT_FALSE(large.whole);
        EXPECT_LT(large.data.size(), 1000);
        EXPECT_TRUE(large.data.contains("Message-ID: " + messageId(2)));
    }
}

// A receiver slower than the server holds only what the read-ahead limit allows: the check
// waits for it to take messages, and a cancel ends the wait.
TEST_F(Pop3Dovecot, CheckReadsNoFurtherAheadThanTheReceiverAllows) {
    fill(user(7), {10'000, 10'000, 10'000, 10'000, 10'000});
    Pop3Thread thread;
    Pop3Worker* worker = thread.worker();
    worker->setReadAheadLimit(25'000);
    RequestRecorder recorder(worker);
    const quint64 request = worker->checkAccount(account(user(7)));
    ASSERT_TRUE(recorder.waitFetched(3));
    EXPECT_FALSE(recorder.waitFetched(4, 300)); // 30,000 bytes waiting: no room for a fourth
    worker->messageTaken(request, recorder.fetched[0].data.size());
    ASSERT_TRUE(recorder.waitFetched(4));
    EXPECT_FALSE(recorder.waitFetched(5, 300));
    for (int i = 1; i < 4; ++i)
        worker->messageTaken(request, recorder.fetched[i].data.size());
    ASSERT_TRUE(recorder.waitFinished());
    EXPECT_EQ(*recorder.outcome, Pop3Outcome::Completed);
    EXPECT_EQ(recorder.fetched.size(), 5);

    // Nothing taken this time: the check waits after three messages until it is cancelled.
    recorder.reset();
    worker->checkAccount(account(user(7)));
    ASSERT_TRUE(recorder.waitFetched(3));
    EXPECT_FALSE(recorder.waitFinished(300));
    worker->cancel();
    ASSERT_TRUE(recorder.waitFinished());
    EXPECT_EQ(*recorder.outcome, Pop3Outcome::Cancelled);
    EXPECT_EQ(recorder.fetched.size(), 3);
}

// The keys a check records find the right messages after others went away: by UIDL, and by
// size, header digest and Message-ID alone as on a server without UIDL (the header digest of a
// whole message read by RETR must equal that of the server's TOP n 0).
TEST_F(Pop3Dovecot, KeysNameTheRightMessagesAcrossTwoDeletionRuns) {
    for (bool withUidl : {true, false}) {
        SCOPED_TRACE(withUidl ? "by UIDL" : "without UIDL");
        const QString name = user(withUidl ? 4 : 6);
        // Messages 3 and 6 differ only in their header (sizes alike): each must find itself.
        fill(name, {400, 500, 600, 700, 800, 600, 60'000});
        Pop3Thread thread;
        RequestRecorder recorder(thread.worker());
        QHash<QByteArray, Pop3MessageKey> keys = keysById(thread.worker(), recorder, name);
        ASSERT_EQ(keys.size(), 7);
        if (!withUidl) {
            for (Pop3MessageKey& key : keys)
                key.uidl.clear();
        }
        auto key = [&](int n) { return keys.value(messageId(n)); };

        recorder.reset();
        thread.worker()->deleteMessages(account(name), {key(2), key(4), key(7)});
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(*recorder.outcome, Pop3Outcome::Completed);
        ASSERT_TRUE(recorder.report && recorder.report->committed);
        EXPECT_EQ(recorder.report->deleted, QList<int>({0, 1, 2}));
        EXPECT_EQ(server->messageIds(name),
                  QList<QByteArray>({messageId(1), messageId(3), messageId(5), messageId(6)}));

        // Message 6 is now number 4 and message 2 is gone: the keys still name the right ones.
        recorder.reset();
        thread.worker()->deleteMessages(account(name), {key(6), key(2)});
        ASSERT_TRUE(recorder.waitFinished());
        ASSERT_TRUE(recorder.report && recorder.report->committed);
        EXPECT_EQ(recorder.report->deleted, QList<int>({0}));
        EXPECT_EQ(recorder.report->missing, QList<int>({1}));
        EXPECT_EQ(server->messageIds(name),
                  QList<QByteArray>({messageId(1), messageId(3), messageId(5)}));

        // A body read on demand finds its message the same way: message 3 is now number 2.
        recorder.reset();
        thread.worker()->fetchMessage(account(name), key(3));
        ASSERT_TRUE(recorder.waitFinished());
        ASSERT_EQ(recorder.fetched.size(), 1);
        EXPECT_EQ(recorder.fetched[0].info.number, 2);
        EXPECT_EQ(recorder.fetched[0].data, MakeTestMessage(messageId(3), 600));

        recorder.reset();
        thread.worker()->fetchMessage(account(name), key(2));
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(*recorder.outcome, Pop3Outcome::Failed);
        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_EQ(recorder.errors[0].error, Pop3Error::NoSuchMessage);
        EXPECT_TRUE(recorder.fetched.isEmpty());
    }
}

TEST_F(Pop3Dovecot, MarksAreDroppedWhenTheSessionEndsWithoutQuit) {
    const QString name = user(5);
    fill(name, {400, 500});
    {
        Pop3Session session;
        ASSERT_TRUE(openSession(session, name).ok());
        ASSERT_TRUE(session.markDeleted(1).ok());
        QByteArray data;
        EXPECT_EQ(session.fetchMessage(1, &data).error, Pop3Error::NoSuchMessage);
        session.close();
    }
    EXPECT_EQ(server->messageIds(name), QList<QByteArray>({messageId(1), messageId(2)}));

    Pop3Session session;
    ASSERT_TRUE(openSession(session, name).ok());
    ASSERT_TRUE(session.markDeleted(2).ok());
    ASSERT_TRUE(session.quit().ok());
    EXPECT_EQ(server->messageIds(name), QList<QByteArray>({messageId(1)}));
}

} // namespace
