#include "Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FixedClockHoldsItsTimeAndRestoresTheSystemClock) {
    const QDateTime at(QDate(2004, 2, 29), QTime(23, 59, 58));
    {
        Clock::ScopedFixed fixed(at);
        EXPECT_EQ(Clock::now(), at);
        EXPECT_EQ(Clock::today(), QDate(2004, 2, 29));
    }
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

TEST(Clock, SourceCanAdvance) {
    QDateTime at(QDate(2003, 12, 31), QTime(23, 59, 59));
    Clock::setSource([&at] { return at; });
    EXPECT_EQ(Clock::today(), QDate(2003, 12, 31));
    at = at.addSecs(1);
    EXPECT_EQ(Clock::today(), QDate(2004, 1, 1));
    Clock::setSource({});
    EXPECT_NE(Clock::today(), QDate(2004, 1, 1));
}

} // namespace
