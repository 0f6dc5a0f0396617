// The slowest pace a POP3 reply may keep: in every window of time counted from the moment its
// exchange began, at least a minimum number of bytes must arrive; a reply shorter than one
// window's worth must therefore be complete within one window. The idle time-out alone lets a
// server hold a check for as long as it likes by sending a byte now and then.
#pragma once

#include <QtGlobal>
#include <chrono>
#include <deque>

class Pop3ReplyPace {
public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 or below, or an empty window, sets no pace.
    Pop3ReplyPace(qint64 minBytesPerSecond, std::chrono::milliseconds window);

    void start(Clock::time_point now);
    void received(Clock::time_point now, qint64 bytes);
    // Unless more bytes arrive before then, the reply is too slow from this moment on.
    Clock::time_point deadline() const;

private:
    struct Sample {
        Clock::time_point at;
        qint64 bytes = 0;
    };

    qint64 m_minBytes = 0; // per window
    std::chrono::milliseconds m_window;
    std::chrono::milliseconds m_grain; // reads this close together count as one sample
    Clock::time_point m_start{};
    // The newest samples that together bring at least m_minBytes (all of them while they bring
    // less): once the oldest leaves the window, the window holds too few bytes.
    std::deque<Sample> m_samples;
    qint64 m_sampleBytes = 0;
};
