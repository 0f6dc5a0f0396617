// The reading queue reads several messages side by side; what its owner sees must not show it:
// results come in the order asked, after() comes after everything asked before it, and a
// discard drops exactly what was asked before it.
#include "MessageParseQueue.h"

#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace {

QByteArray MessageNumbered(int n) {
    return "Subject: " + QByteArray::number(n) + "\n\nbody\n";
}

int NumberOf(QByteArrayView raw) {
    return raw.sliced(9, raw.indexOf('\n') - 9).toByteArray().toInt();
}

TEST(MessageParseQueue, ResultsComeInTheOrderAskedWhateverTheirReadingTakes) {
    // Each even message is read only after the odd one asked after it, so half the results are
    // ready before the one asked just before them. The queue reads side by side, so the odd
    // one is read meanwhile; the time-out only keeps a queue reading one at a time from hanging.
    std::array<QSemaphore, 48> oddOneRead;
    MessageParseQueue queue([&](QByteArrayView raw) {
        const int n = NumberOf(raw);
        if (n % 2 == 0)
            oddOneRead[size_t(n / 2)].tryAcquire(1, 10'000);
        MailMessage message = MailMessage::parse(raw);
        if (n % 2 == 1)
            oddOneRead[size_t(n / 2)].release();
        return message;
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

TEST(MessageParseQueue, AMessageLongInReadingHoldsUpNoMessageAskedAfterIt) {
    // The first message is read only once all the others were: each free thread takes the next
    // message in line, so none of them waits behind the first. The time-out only keeps a queue
    // that gives each thread its share in advance from hanging.
    constexpr int kOthers = 12;
    QSemaphore othersRead;
    std::atomic<bool> firstWaitedInVain{false};
    MessageParseQueue queue([&](QByteArrayView raw) {
        if (NumberOf(raw) == 0)
            firstWaitedInVain = !othersRead.tryAcquire(kOthers, 10'000);
        MailMessage message = MailMessage::parse(raw);
        if (NumberOf(raw) != 0)
            othersRead.release();
        return message;
    });
    QStringList seen;
    bool ended = false;
    for (int i = 0; i <= kOthers; ++i)
        queue.parse(MessageNumbered(i), [&](const MailMessage& m) { seen.append(m.subject()); });
    queue.after([&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30'000));
    EXPECT_FALSE(firstWaitedInVain.load());
    EXPECT_EQ(seen.size(), kOthers + 1);
    EXPECT_EQ(seen.value(0), QStringLiteral("0"));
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
