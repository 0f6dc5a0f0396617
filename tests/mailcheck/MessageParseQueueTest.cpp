// The reading queue reads several messages side by side; what its owner sees must not show it:
// results come in the order asked, after() comes after everything asked before it, and a
// discard drops exactly what was asked before it.
#include "MessageParseQueue.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

QByteArray MessageNumbered(int n) {
    return "Subject: " + QByteArray::number(n) + "\n\nbody\n";
}

int NumberOf(QByteArrayView raw) {
    return raw.sliced(9, raw.indexOf('\n') - 9).toByteArray().toInt();
}

TEST(MessageParseQueue, ResultsComeInTheOrderAskedWhateverTheirReadingTakes) {
    // Later messages of each run of eight are read faster, so they are ready first.
    MessageParseQueue queue([](QByteArrayView raw) {
        QThread::usleep(unsigned(8 - NumberOf(raw) % 8) * 300);
        return MailMessage::parse(raw);
    });
    QStringList seen, expected;
    qsizetype seenAtHalf = -1, seenAtEnd = -1;
    for (int i = 0; i < 96; ++i) {
        expected.append(QString::number(i));
        queue.parse(MessageNumbered(i), [&](const MailMessage& m) { seen.append(m.subject()); });
        if (i == 47)
            queue.after([&] { seenAtHalf = seen.size(); });
    }
    queue.after([&] { seenAtEnd = seen.size(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seenAtEnd >= 0; }, 30'000));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seenAtHalf, 48);
    EXPECT_EQ(seenAtEnd, 96);
}

TEST(MessageParseQueue, ADiscardDropsWhatWasAskedBeforeItAndNothingAfter) {
    QSemaphore release;
    std::atomic<bool> readingFirst{false};
    MessageParseQueue queue([&](QByteArrayView raw) {
        if (NumberOf(raw) == 0) {
            readingFirst = true;
            release.tryAcquire(1, 10'000);
        }
        return MailMessage::parse(raw);
    });
    QStringList seen;
    bool ended = false;
    for (int i = 0; i < 10; ++i)
        queue.parse(MessageNumbered(i), [&](const MailMessage& m) { seen.append(m.subject()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return readingFirst.load(); }, 10'000));
    queue.discardPending();
    queue.after([&] { seen.append(QStringLiteral("after")); });
    for (int i = 10; i < 12; ++i)
        queue.parse(MessageNumbered(i), [&](const MailMessage& m) { seen.append(m.subject()); });
    queue.after([&] { ended = true; });
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10'000));
    EXPECT_EQ(seen, (QStringList{"after", "10", "11"}));
}

} // namespace
