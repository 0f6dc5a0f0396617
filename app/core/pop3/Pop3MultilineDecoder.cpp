/*
 * A byte-at-a-time state machine whose state survives between feed() calls, so a piece may end
 * anywhere: mid-line, after a ".", or between "." and CR. m_lastWasCr carries whether a line
 * already ends in CR across a piece boundary.
 */
#include "Pop3MultilineDecoder.h"

#include <cstring>

const char* Pop3MultilineDecoder::feed(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end) {
        switch (m_state) {
        // Nothing is consumed once finished: the remaining bytes belong to the next reply.
        case State::Finished:
            return p;
        case State::LineStart:
            // The dot is held back. For any other byte p does not advance, and Body then reads
            // that byte.
            if (*p == '.') {
                m_state = State::Dot;
                ++p;
                break;
            }
            m_state = State::Body;
            m_lastWasCr = false;
            break;
        case State::Dot:
            if (*p == '\n') {
                m_state = State::Finished;
                return p + 1;
            }
            if (*p == '\r') {
                m_state = State::DotCr;
                ++p;
                break;
            }
            // A stuffed line: its first "." is dropped.
            m_state = State::Body;
            m_lastWasCr = false;
            break;
        case State::DotCr:
            if (*p == '\n') {
                m_state = State::Finished;
                return p + 1;
            }
            // A CR held after "." turns out not to end the reply, so it is written now.
            m_out->append('\r');
            m_state = State::Body;
            m_lastWasCr = true;
            break;
        case State::Body: {
            const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!lineEnd) {
                m_out->append(p, end - p);
                // end[-1] is safe because p < end. The flag tells an LF at the start of the next
                // piece that its CR has already been written.
                m_lastWasCr = end[-1] == '\r';
                return end;
            }
            // Example: "ab\r" then "\n" gives "ab\r\n". A lone "ab\n" also gives "ab\r\n".
            const bool crBefore = lineEnd > p ? lineEnd[-1] == '\r' : m_lastWasCr;
            m_out->append(p, lineEnd - p);
            if (crBefore)
                m_out->append('\n');
            else
                m_out->append("\r\n", 2);
            p = lineEnd + 1;
            m_state = State::LineStart;
            break;
        }
        }
    }
    return p;
}
