// Several TOP and RETR commands in flight (RFC 2449 PIPELINING) against a scripted server: only
// when the server lists it, and a refusal in the middle of a batch leaves the session in step.
#include "FakePop3Server.h"
#include "Pop3Session.h"
#include "Pop3Thread.h"
#include "RequestRecorder.h"
#include "Wait.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

class Pop3Pipelining : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.6")));
        for (int i = 1; i <= 5; ++i)
            server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
    }

    FakePop3Server server;
};

TEST_F(Pop3Pipelining, CommandsGoAheadOnlyWhenTheServerListsPipelining) {
    // The same account check runs twice, without and then with PIPELINING listed; commandsAhead is
    // reset first so each pass's expectation reads only its own run.
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "PIPELINING listed" : "no PIPELINING");
        server.offerPipelining = offered;
        server.commandsAhead = 0;
        Pop3Thread thread(Pop3SessionOptions{5000, 1 << 20});
        RequestRecorder recorder(thread.worker());
        thread.worker()->checkAccount(
            {server.host(), server.port(), QStringLiteral("alice"), QStringLiteral("secret")});
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(*recorder.outcome, Pop3Outcome::Completed);
        ASSERT_EQ(recorder.fetched.size(), server.messages.size());
        // Comparison is by position, so the fetched list must come back in mailbox order.
        for (int i = 0; i < recorder.fetched.size(); ++i)
            EXPECT_EQ(recorder.fetched[i].data, server.messages[i].content);
        if (offered)
            EXPECT_GT(server.commandsAhead, 0);
        else
            EXPECT_EQ(server.commandsAhead, 0);
    }
}

// RETR 2 is refused while RETR 3 to 5 are already sent: their replies are read (handed on, or
// dropped when the receiver stops at the refusal), and what follows gets its own reply.
TEST_F(Pop3Pipelining, ARefusalInTheMiddleOfABatchLeavesTheSessionInStep) {
    server.offerPipelining = true;
    // Only RETR 2 is refused; RETR 1 and 3 to 5 still get their normal replies from the fake
    // server.
    server.script("RETR 2", {"-ERR message locked\r\n"});
    // Both passes see the same refusal: in one the callback asks to go on past it, in the other it
    // asks to stop there.
    for (bool stopAtRefusal : {false, true}) {
        SCOPED_TRACE(stopAtRefusal ? "receiver stops at the refusal" : "receiver goes on");
        server.commandsAhead = 0;
        struct Taken {
            qsizetype index;
            Pop3Status status;
            QByteArray content;
        };
        QList<Taken> taken;
        Pop3Status batch, later, quit;
        QByteArray laterContent;
        std::atomic<bool> done{false};
        // The blocking session runs on its own thread while this thread waits; done is atomic
        // because it is written there and read here.
        std::thread client([&] {
            Pop3Session session({5000, 1 << 20});
            if (session.connectToHost(server.host(), server.port()).ok() &&
                session.login(QStringLiteral("alice"), QStringLiteral("secret")).ok()) {
                QList<Pop3FetchRequest> requests;
                for (int number = 1; number <= 5; ++number)
                    requests.append({number, false});
                batch = session.fetchEach(
                    requests, [&](qsizetype index, const Pop3Status& status, QByteArray&& data) {
                        taken.append({index, status, data});
                        // The return value says whether to go on: at index 1 the status is not ok,
                        // so with stopAtRefusal this returns false and only two entries are taken,
                        // otherwise all five are.
                        return status.ok() || !stopAtRefusal;
                    });
                // Fetching message 4 after the batch proves the batch's leftover replies were
                // consumed; a stray reply would end up in laterContent and fail the comparison
                // with messages[3].
                later = session.fetchMessage(4, &laterContent);
                quit = session.quit();
            }
            done = true;
        });
        const bool finished = QorTest::WaitUntil([&] { return done.load(); }, 20'000);
        // Joined before the ASSERT, so a failed wait never destroys a joinable std::thread, which
        // would call std::terminate.
        client.join();
        ASSERT_TRUE(finished);

        // A refused message is reported through the callback; the batch as a whole is still
        // expected to succeed.
        EXPECT_TRUE(batch.ok()) << batch.serverText.toStdString();
        EXPECT_GT(server.commandsAhead, 0);
        ASSERT_EQ(taken.size(), stopAtRefusal ? 2 : 5);
        for (int i = 0; i < taken.size(); ++i) {
            SCOPED_TRACE(i);
            // Indices are 0-based positions in requests, so index 1 is message number 2, the
            // refused RETR.
            EXPECT_EQ(taken[i].index, i);
            if (i == 1) {
                EXPECT_EQ(taken[i].status.error, Pop3Error::ServerRefused);
                EXPECT_EQ(taken[i].status.serverText, QStringLiteral("message locked"));
            } else {
                EXPECT_TRUE(taken[i].status.ok());
                EXPECT_EQ(taken[i].content, server.messages[i].content);
            }
        }
        ASSERT_TRUE(later.ok());
        EXPECT_EQ(laterContent, server.messages[3].content);
        EXPECT_TRUE(quit.ok());
    }
}

} // namespace
