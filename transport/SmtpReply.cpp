#include "SmtpReply.h"

#include <algorithm>
#include <cstring>

namespace SmtpReply {

Code ParseCode(const QByteArray& line) {
    Code c;
    if (line.size() < 3)
        return c;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9')
            return c;
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
        return c;
    c.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    c.continuation = line.size() > 3 && line[3] == '-';
    c.valid = c.code >= 200 && c.code <= 599;
    return c;
}

void Reader::Wrote(int n) {
    m_fill = std::clamp(m_fill + n, 0, BufferSize);
}

int Reader::Append(const char* data, int length) {
    const int n = std::clamp(length, 0, Room());
    std::memcpy(m_buffer + m_fill, data, size_t(n));
    m_fill += n;
    return n;
}

bool Reader::TakeLine(QByteArray& line) {
    for (int i = 0; i + 1 < m_fill; ++i) {
        if (m_buffer[i] == '\r' && m_buffer[i + 1] == '\n') {
            line = QByteArray(m_buffer, i);
            std::memmove(m_buffer, m_buffer + i + 2, size_t(m_fill - i - 2));
            m_fill -= i + 2;
            return true;
        }
    }
    return false;
}

bool Reader::Overflowed() const {
    if (m_fill < BufferSize)
        return false;
    for (int i = 0; i + 1 < m_fill; ++i)
        if (m_buffer[i] == '\r' && m_buffer[i + 1] == '\n')
            return false;
    return true;
}

} // namespace SmtpReply
