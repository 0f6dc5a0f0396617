/*
 * Checks that a fixed clock time replaces Now and Today only inside its scope, and that a source
 * function set with SetSource is read on each call until an empty one brings back the system
 * clock.
 */
#include "Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FixedClockHoldsItsTimeAndRestoresTheSystemClock) {
    const QDateTime at(QDate(2004, 2, 29), QTime(23, 59, 58));
    {
        Clock::ScopedFixed fixed(at);
        EXPECT_EQ(Clock::Now(), at);
        EXPECT_EQ(Clock::Today(), QDate(2004, 2, 29));
    }
    // Reading the system time before and after Now shows the fixed time is gone once its scope has
    // ended.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

TEST(Clock, SourceCanAdvance) {
    QDateTime at(QDate(2003, 12, 31), QTime(23, 59, 59));
    Clock::SetSource([&at] { return at; });
    EXPECT_EQ(Clock::Today(), QDate(2003, 12, 31));
    at = at.addSecs(1);
    EXPECT_EQ(Clock::Today(), QDate(2004, 1, 1));
    Clock::SetSource({});
    EXPECT_NE(Clock::Today(), QDate(2004, 1, 1));
}

} // namespace
