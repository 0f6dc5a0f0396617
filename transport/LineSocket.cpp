/*
 * Holds received bytes for line mode and hands them to OnDataAvailable one line at a time.
 * FillLineBuffer drains the socket into m_lineBuffer. DeliverLines fires the base event once per
 * complete line, and m_lineLength counts the bytes of that line still unread. RecvRaw serves reads
 * from the buffer, never past that count. A change of mode or line end offers the buffer again,
 * and FireSessionClosed hands out the unterminated tail as a last line. Handlers may delete the
 * socket, so every loop re-checks a QPointer after each event.
 */
#include "LineSocket.h"

#include "WinsockErrors.h"

#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

// An unchanged value returns early, so nothing is offered again.
void TCustomLineSocket::SetLineMode(bool value) {
    if (value == m_lineMode)
        return;
    m_lineMode = value;
    OfferBufferedAgain();
}

void TCustomLineSocket::SetLineEnd(const QByteArray& value) {
    if (value == m_lineEnd)
        return;
    m_lineEnd = value;
    OfferBufferedAgain();
}

void TCustomLineSocket::OfferBufferedAgain() {
    if (m_lineBuffer.isEmpty())
        return;
    // What was buffered under the old mode or line end is offered again under the new one,
    // from the event loop, not from inside the caller's handler.
    m_lineLength = 0;
    QPointer<TCustomLineSocket> alive(this);
    // By the time the timer fires the buffer may have been read, so it is checked again there.
    QTimer::singleShot(0, this, [this, alive] {
        if (alive && !m_lineBuffer.isEmpty())
            Splitting() ? DeliverLines(0) : DeliverWhileRead(0);
    });
}

void TCustomLineSocket::ResetToDefaults() {
    TCustomSocksSocket::ResetToDefaults();
    // Bytes buffered for the previous connection must not reach the next one.
    m_lineBuffer.clear();
    m_lineLength = 0;
}

// Length of the first complete line, line end included, or 0 when none is buffered. Example: a
// buffer of "AB\r\nC" with the line end "\r\n" gives 2 + 2 = 4.
int TCustomLineSocket::NextLineLength() const {
    const qsizetype end = m_lineBuffer.indexOf(m_lineEnd);
    return end < 0 ? 0 : int(end + m_lineEnd.size());
}

bool TCustomLineSocket::FillLineBuffer() {
    char chunk[4096];
    for (;;) {
        // This calls the base read directly, because the override below would read from the line
        // buffer itself.
        const int n = TCustomSocksSocket::RecvRaw(chunk, sizeof(chunk), 0);
        if (n <= 0)
            break;
        // Only the tail can hold a line end that was not there before.
        const qsizetype from = std::max<qsizetype>(0, m_lineBuffer.size() - m_lineEnd.size() + 1);
        m_lineBuffer.append(chunk, n);
        const qsizetype end = m_lineBuffer.indexOf(m_lineEnd, from);
        // True when the buffer holds only the start of one line: no line end in the new data, no
        // line being delivered, and no complete line anywhere.
        const bool endless = end < 0 && m_lineLength == 0 && NextLineLength() == 0;
        if ((endless && m_lineBuffer.size() > LineLimit) || m_lineBuffer.size() > BufferLimit) {
            QPointer<TCustomLineSocket> alive(this);
            // The buffer is cleared before the handler runs, and the socket is re-checked
            // afterwards because the handler may delete it.
            m_lineBuffer.clear();
            m_lineLength = 0;
            if (OnLineTooLong)
                OnLineTooLong(this);
            if (alive && State() != wsClosed)
                CloseWithError(true, Winsock::MessageTooLong);
            return false;
        }
        // A short read means the socket is drained; a full chunk means more may be waiting.
        if (n < int(sizeof(chunk)))
            break;
    }
    return true;
}

// With no handler it returns false and the bytes stay on the socket; without splitting, only
// already buffered bytes bypass the plain path.
bool TCustomLineSocket::FireDataAvailable(int error) {
    if (!Splitting() && m_lineBuffer.isEmpty())
        return TCustomSocksSocket::FireDataAvailable(error);
    if (!OnDataAvailable)
        return false;
    if (!Splitting()) {
        DeliverWhileRead(error);
        return true;
    }
    QPointer<TCustomLineSocket> alive(this);
    if (FillLineBuffer() && alive)
        DeliverLines(error);
    return true;
}

void TCustomLineSocket::DeliverLines(int error) {
    QPointer<TCustomLineSocket> alive(this);
    while (alive && Splitting() && OnDataAvailable) {
        if (m_lineLength == 0)
            m_lineLength = NextLineLength();
        if (m_lineLength == 0)
            return; // no whole line yet: it waits for more
        // The handler's reads lower m_lineLength through RecvRaw. Once it reaches 0, the next pass
        // finds the next line.
        const int before = m_lineLength;
        TCustomSocksSocket::FireDataAvailable(error);
        // A handler that reads nothing keeps its line for the next event instead of spinning.
        if (!alive || m_lineLength == before)
            return;
    }
    // The handler may turn line mode off during the loop; whatever is left then goes out unsplit.
    if (alive && !Splitting() && !m_lineBuffer.isEmpty())
        DeliverWhileRead(error);
}

void TCustomLineSocket::DeliverWhileRead(int error) {
    QPointer<TCustomLineSocket> alive(this);
    while (alive && !m_lineBuffer.isEmpty() && OnDataAvailable) {
        // The loop ends as soon as a handler reads nothing, so it cannot spin on unread bytes.
        const qsizetype before = m_lineBuffer.size();
        TCustomSocksSocket::FireDataAvailable(error);
        if (!alive || m_lineBuffer.size() == before)
            return;
    }
}

void TCustomLineSocket::FireSessionClosed(int error) {
    QPointer<TCustomLineSocket> alive(this);
    if (Splitting() && !m_lineBuffer.isEmpty() && OnDataAvailable) {
        DeliverLines(0);
        // The rest, without its line end, is the last line.
        if (alive && Splitting() && !m_lineBuffer.isEmpty()) {
            // The whole remainder counts as one line, so RecvRaw can hand all of it out.
            m_lineLength = int(m_lineBuffer.size());
            while (alive && m_lineLength > 0) {
                const int before = m_lineLength;
                TCustomSocksSocket::FireDataAvailable(0);
                if (!alive || m_lineLength == before)
                    break;
            }
        }
    }
    if (!alive)
        return;
    // The buffer is emptied before the base close event, so nothing is left over for a later
    // session.
    m_lineBuffer.clear();
    m_lineLength = 0;
    TCustomSocksSocket::FireSessionClosed(error);
}

// In line mode only the current line counts. Otherwise it is the buffered bytes plus what the
// socket holds, and a negative socket count adds nothing.
int TCustomLineSocket::GetRcvdCount() {
    if (Splitting()) {
        if (m_lineLength == 0)
            m_lineLength = NextLineLength();
        return m_lineLength;
    }
    if (m_lineBuffer.isEmpty())
        return TCustomSocksSocket::GetRcvdCount();
    return int(m_lineBuffer.size()) + std::max(TCustomSocksSocket::GetRcvdCount(), 0);
}

int TCustomLineSocket::RecvRaw(char* buffer, int length, int flags) {
    if (!Splitting() && m_lineBuffer.isEmpty())
        return TCustomSocksSocket::RecvRaw(buffer, length, flags);
    int available = int(m_lineBuffer.size());
    if (Splitting()) {
        if (m_lineLength == 0)
            m_lineLength = NextLineLength();
        available = m_lineLength;
        if (available == 0) {
            // Reporting EWOULDBLOCK makes a caller treat a partial line as "nothing yet".
            errno = EWOULDBLOCK; // no whole line yet
            return -1;
        }
    }
    // At most one line goes out per read. Example: a 10-byte line read with length 4 returns 4
    // bytes and leaves m_lineLength at 6.
    const int n = std::min(available, std::max(length, 0));
    std::memcpy(buffer, m_lineBuffer.constData(), size_t(n));
    // A peek copies the bytes but leaves the buffer and the count unchanged.
    if (!(flags & MSG_PEEK)) {
        m_lineBuffer.remove(0, n);
        if (Splitting())
            m_lineLength -= n;
    }
    return n;
}
