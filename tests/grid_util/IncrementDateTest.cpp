// The date stepper that continues a series of dates.
#include "ExtUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ExtUtil;

namespace {

// A fixed time of 10:30 lets every case check that the time of day survives the step.
QDateTime At(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(10, 30));
}

// In each case exactly one of years, months or days is non-zero. A month or year step that lands
// past a month's end clamps to the last day, so Jan 31 + 1 month gives Feb 29, 2024 and Nov 30,
// 2023 + 3 months gives Feb 29, 2024.
TEST(grid_util_IncrementDate, StepsOneUnitAndClampsTheDay) {
    struct Case {
        int16_t years, months, days;
        QDateTime from, to;
    } cases[] = {
        {0, 0, 1, At(2024, 2, 28), At(2024, 2, 29)},
        {0, 0, -60, At(2024, 3, 1), At(2024, 1, 1)},
        {1, 0, 0, At(2024, 2, 29), At(2025, 2, 28)},
        {-3, 0, 0, At(2024, 6, 1), At(2021, 6, 1)},
        {0, 1, 0, At(2024, 1, 31), At(2024, 2, 29)},
        {0, 1, 0, At(2024, 12, 15), At(2025, 1, 15)},
        {0, -1, 0, At(2024, 1, 15), At(2023, 12, 15)},
        {0, 13, 0, At(2024, 1, 15), At(2025, 2, 15)}, // carried over more than a year
        {0, -25, 0, At(2024, 1, 31), At(2021, 12, 31)},
        {0, 3, 0, At(2023, 11, 30), At(2024, 2, 29)},
    };
    // A delta of 0.0 is passed throughout, so only the unit step moves the date.
    for (const auto& c : cases)
        EXPECT_EQ(IncrementDate(c.years, c.months, c.days, c.from, 0.0), c.to)
            << c.years << "/" << c.months << "/" << c.days;
}

TEST(grid_util_IncrementDate, OtherCombinationsAddDelta) {
    // With two units non-zero the unit step is not taken and the delta is added in days instead.
    // Jan 1 10:30 + 2.5 days gives Jan 3 22:30.
    EXPECT_EQ(IncrementDate(1, 1, 0, At(2024, 1, 1), 2.5),
              QDateTime(QDate(2024, 1, 3), QTime(22, 30)));
    EXPECT_EQ(IncrementDate(0, 0, 0, At(2024, 1, 1), -1.0), At(2023, 12, 31));
    EXPECT_EQ(IncrementDate(0, 0, 0, At(2024, 1, 1), 0.0), At(2024, 1, 1));
}

TEST(grid_util_IncrementDate, ExtremeInputsNeverFail) {
    const QDateTime d = At(2024, 5, 5);
    // NaN and infinity leave the date unchanged. Huge finite deltas and int16 extremes are only
    // required to give a valid result.
    EXPECT_EQ(IncrementDate(0, 0, 0, d, std::nan("")), d);
    EXPECT_EQ(IncrementDate(0, 0, 0, d, std::numeric_limits<double>::infinity()), d);
    EXPECT_TRUE(IncrementDate(0, 0, 0, d, 1e300).isValid());
    EXPECT_TRUE(IncrementDate(0, 0, 0, d, -1e300).isValid());
    EXPECT_TRUE(IncrementDate(32767, 0, 0, d, 0).isValid());
    EXPECT_TRUE(IncrementDate(0, -32768, 0, d, 0).isValid());
    EXPECT_TRUE(IncrementDate(0, 0, 32767, d, 0).isValid());
    // An invalid start date stays invalid.
    EXPECT_FALSE(IncrementDate(0, 1, 0, QDateTime(), 0).isValid());
}

} // namespace
