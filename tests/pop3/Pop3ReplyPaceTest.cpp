// The slowest pace of a reply, on a clock the test moves: with the defaults (1 KiB/s over any
// 60 s) a trickle ends within a minute, however long the reply would take.
#include "Pop3ReplyPace.h"
#include "Pop3Session.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = Pop3ReplyPace::Clock;

// Feeds `bytes` every `every` from t0 until the pace's deadline passes or `total` bytes are in;
// returns when the reply was given up, or nullopt when it arrived whole.
std::optional<Clock::duration> GiveUpTime(Pop3ReplyPace& pace, qint64 total, qint64 bytes,
                                          Clock::duration every, qint64 burst = 0) {
    const Clock::time_point t0{};
    pace.start(t0);
    Clock::time_point now = t0;
    qint64 received = std::min(burst, total);
    if (received > 0)
        pace.received(now, received);
    while (received < total) {
        now += every;
        if (now >= pace.deadline())
            return pace.deadline() - t0;
        pace.received(now, bytes);
        received += bytes;
    }
    return std::nullopt;
}

TEST(Pop3ReplyPace, RepliesBelowTheDefaultPaceEndWithinAMinute) {
    const Pop3SessionOptions defaults;
    struct Case {
        const char* name;
        qint64 total, bytes;
        Clock::duration every;
        qint64 burst;
        std::optional<Clock::duration> givenUpAt;
    };
    const Case cases[] = {
        {"240 bytes at one a second", 240, 1, 1s, 0, 60s},
        {"240 bytes in 59 s", 240, 240, 59s, 0, std::nullopt},
        {"10 MB at 2 KiB/s", 10'000'000, 2048, 1s, 0, std::nullopt},
        {"1 MB at once, then 100 bytes a second", 2'000'000, 100, 1s, 1'000'000, 60s},
        {"5 MB a little above 1 KiB/s", 5'000'000, 1100, 1s, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pop3ReplyPace pace(defaults.minBytesPerSecond,
                           std::chrono::milliseconds(defaults.rateWindowMs));
        EXPECT_EQ(GiveUpTime(pace, c.total, c.bytes, c.every, c.burst), c.givenUpAt);
    }
}

TEST(Pop3ReplyPace, AnySixtySecondsCountNotOnlyTheFirst) {
    Pop3ReplyPace pace(1024, 60s);
    const Clock::time_point t0{};
    pace.start(t0);
    for (int s = 1; s <= 120; ++s)
        pace.received(t0 + std::chrono::seconds(s), 1024); // steady at the floor
    EXPECT_GT(pace.deadline(), t0 + 120s);
    for (int s = 121; s <= 240; ++s) {
        if (t0 + std::chrono::seconds(s) >= pace.deadline())
            break;
        pace.received(t0 + std::chrono::seconds(s), 512); // half the floor from here on
    }
    // The window ending at the deadline holds less than 60 KiB; the one a second before did not.
    EXPECT_LT(pace.deadline(), t0 + 240s);
    EXPECT_GT(pace.deadline(), t0 + 120s);
}

} // namespace
