// Reading SMTP replies: a fixed 4096-byte buffer that yields complete CR LF lines, and the check
// of a reply line's code. Only three digits from 200 to 599 followed by a blank, "-" or the line
// end make a reply; a line that fills the buffer without an end is an overflow.
#pragma once

#include <QByteArray>

namespace SmtpReply {

inline constexpr int BufferSize = 4096;
// The most lines and bytes one reply may hold, its continuation lines included.
inline constexpr int MaxReplyLines = 100;
inline constexpr int MaxReplyBytes = 32 * 1024;

struct Code {
    bool valid = false;
    int code = 0;
    bool continuation = false; // "250-..." lines precede the last line of a reply
};

Code ParseCode(const QByteArray& line);

class Reader {
public:
    // Free room in the buffer, and where to write received bytes.
    int Room() const { return BufferSize - m_fill; }
    char* WritePos() { return m_buffer + m_fill; }
    void Wrote(int n);
    // Copies at most Room() bytes; returns the count taken.
    int Append(const char* data, int length);
    // Takes the next complete line, without its CR LF.
    bool TakeLine(QByteArray& line);
    // The buffer is full and holds no complete line.
    bool Overflowed() const;
    void Clear() { m_fill = 0; }
    int Fill() const { return m_fill; }

private:
    char m_buffer[BufferSize];
    int m_fill = 0;
};

} // namespace SmtpReply
