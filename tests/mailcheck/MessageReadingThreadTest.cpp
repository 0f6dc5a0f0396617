// Messages a check fetches are read off the window's thread: while a slow (hostile) message is
// read the event loop runs on, the rows still come in the order of the mailbox, the check ends
// after its last message, and a cancel does not wait for messages not yet read. What the last
// check saved under Attachs is gone when a check starts.
#include "FakePop3Server.h"
#include "MailCheckHarness.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using Outcome = MailCheck::Outcome;

class MessageReadingThread : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1")));
        for (int i = 1; i <= 3; ++i)
            server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
        h = std::make_unique<MailCheckHarness>(server.port());
        h->addAccount(QStringLiteral("Account"), QStringLiteral("user"), QStringLiteral("secret"),
                      QStringLiteral("127.0.0.1"));
    }

    // A check whose first message takes until `release` is given to be read.
    void makeCheck() {
        MailCheck::Options options;
        options.port = server.port();
        options.readMessage = [this](QByteArrayView raw) {
            if (QThread::currentThread() == qApp->thread())
                readOnWindowThread = true;
            if (raw.contains("Subject: message 1")) {
                readingFirst = true;
                releasedInTime = release.tryAcquire(1, 5'000);
            }
            return MailMessage::parse(raw);
        };
        h->check.reset();
        h->check = std::make_unique<MailCheck>(h->state, h->classifier, options);
        QObject::connect(h->check.get(), &MailCheck::checkFinished, [this](Outcome o) {
            outcome = o;
            rowsAtEnd = h->inboxColumn(MessageRow::Subject);
        });
    }

    FakePop3Server server;
    std::unique_ptr<MailCheckHarness> h;
    QSemaphore release;
    std::atomic<bool> readOnWindowThread{false};
    std::atomic<bool> readingFirst{false};
    std::atomic<bool> releasedInTime{false};
    std::optional<Outcome> outcome;
    QStringList rowsAtEnd;
};

TEST_F(MessageReadingThread, TheWindowRunsOnWhileAMessageIsRead) {
    makeCheck();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Only the event loop turning while the first message is being read lets it go.
        if (readingFirst && release.available() == 0 && !releasedInTime)
            release.release();
    });
    timer.start(20);
    ASSERT_TRUE(h->check->startCheck());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30'000));
    EXPECT_EQ(*outcome, Outcome::Completed);
    EXPECT_TRUE(releasedInTime);
    EXPECT_FALSE(readOnWindowThread);
    EXPECT_EQ(rowsAtEnd, (QStringList{"message 1", "message 2", "message 3"}));
}

TEST_F(MessageReadingThread, ACancelDropsMessagesNotYetRead) {
    makeCheck();
    ASSERT_TRUE(h->check->startCheck());
    // All three are fetched while the first is still being read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.contains("RETR 3"); }, 10'000));
    h->check->cancel();
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10'000));
    EXPECT_EQ(*outcome, Outcome::Cancelled);
    EXPECT_TRUE(h->inboxColumn(MessageRow::Subject).isEmpty());
}

TEST_F(MessageReadingThread, ACheckStartsWithTheLastChecksAttachmentsRemoved) {
    const QString attachs = h->appDir() + QStringLiteral("Attachs");
    AttachmentStore store(attachs);
    {
        AttachmentStore::MessageFolder folder(store, 7);
        ASSERT_TRUE(folder.write(folder.takeName(QStringLiteral("old.txt")), "old"));
    }
    ASSERT_TRUE(QFile::exists(attachs + QStringLiteral("/7/old.txt")));
    QFile mine(attachs + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    EXPECT_FALSE(QFile::exists(attachs + QStringLiteral("/7/old.txt")));
    EXPECT_TRUE(QFile::exists(attachs + QStringLiteral("/notes.txt")));
    EXPECT_EQ(h->inboxColumn(MessageRow::Subject).size(), 3);
}

// A message with one attachment, as RETR sends it.
FakePop3Server::Message MessageWithAttachment(const QByteArray& uidl, int index) {
    const QByteArray n = QByteArray::number(index);
    return {uidl, "From: sender" + n + "@example.org\r\nSubject: message " + n +
                      "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                      "--b\r\nContent-Type: text/plain\r\n\r\ntext " +
                      n +
                      "\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"file" +
                      n + ".bin\"\r\n\r\ncontent " + n + "\r\n--b--\r\n"};
}

TEST_F(MessageReadingThread, AttachmentsAreWrittenOrReportedByTheEndOfTheCheck) {
    server.messages = {MessageWithAttachment("uid-1", 1), MessageWithAttachment("uid-2", 2)};
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    const QString attachs = h->appDir() + QStringLiteral("Attachs");
    for (int row = 1; row <= 2; ++row) {
        QFile file(attachs + QStringLiteral("/%1/file%1.bin").arg(row));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row;
        EXPECT_EQ(file.readAll(), "content " + QByteArray::number(row));
    }

    // A file where the folder must be: nothing can be written, and every file says so.
    ASSERT_TRUE(QDir(attachs).removeRecursively());
    QFile blocker(attachs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    for (int row = 1; row <= 2; ++row) {
        bool reported = false;
        const ExtGridData& reasons = h->state.AdvMotivos;
        for (int r = 1; r < reasons.RowCount(); ++r)
            reported |=
                reasons.CellAsInteger(ReasonRow::MessageIndex, r) == row &&
                reasons.Cells(ReasonRow::Text, r).contains(QStringLiteral("file%1.bin").arg(row));
        EXPECT_TRUE(reported) << row;
    }
}

} // namespace
