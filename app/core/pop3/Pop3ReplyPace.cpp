#include "Pop3ReplyPace.h"

#include <algorithm>

Pop3ReplyPace::Pop3ReplyPace(qint64 minBytesPerSecond, std::chrono::milliseconds window)
    : m_minBytes(minBytesPerSecond > 0 ? minBytesPerSecond * window.count() / 1000 : 0),
      m_window(window),
      // Samples merge at this grain, so a window holds a few hundred at most however the
      // server splits its reply; a merged sample keeps its earliest time, never favouring it.
      m_grain(std::max<std::chrono::milliseconds::rep>(1, window.count() / 256)) {}

void Pop3ReplyPace::start(Clock::time_point now) {
    m_start = now;
    m_samples.clear();
    m_sampleBytes = 0;
}

void Pop3ReplyPace::received(Clock::time_point now, qint64 bytes) {
    if (m_minBytes <= 0 || bytes <= 0)
        return;
    if (!m_samples.empty() && now - m_samples.back().at < m_grain)
        m_samples.back().bytes += bytes;
    else
        m_samples.push_back({now, bytes});
    m_sampleBytes += bytes;
    while (m_samples.size() > 1 && m_sampleBytes - m_samples.front().bytes >= m_minBytes) {
        m_sampleBytes -= m_samples.front().bytes;
        m_samples.pop_front();
    }
}

Pop3ReplyPace::Clock::time_point Pop3ReplyPace::deadline() const {
    if (m_minBytes <= 0)
        return Clock::time_point::max();
    const Clock::time_point firstWindowEnd = m_start + m_window;
    if (m_sampleBytes < m_minBytes)
        return firstWindowEnd;
    return std::max(firstWindowEnd, m_samples.front().at + m_window);
}
