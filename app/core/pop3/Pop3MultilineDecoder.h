// Turns the body of a POP3 multi-line reply (RETR, TOP) back into the message as it was before
// the server sent it: a "." that starts a line is removed, every line ends in CR LF (a bare LF
// gains its CR), and the line holding only "." ends the reply. Bytes may come in pieces of any
// size, split anywhere, so replies can be read straight from the stream's buffer without first
// cutting it into lines.
#pragma once

#include <QByteArray>

class Pop3MultilineDecoder {
public:
    explicit Pop3MultilineDecoder(QByteArray* out) : m_out(out) {}

    // Decodes [begin, end) and returns where it stopped: just past the final "." line when the
    // reply ended in this piece (the rest belongs to the next reply), else `end`.
    const char* feed(const char* begin, const char* end);
    bool finished() const { return m_state == State::Finished; }

private:
    // Body: inside a line, Dot: a line began with ".", DotCr: with "." and CR.
    enum class State { LineStart, Body, Dot, DotCr, Finished };

    QByteArray* m_out;
    State m_state = State::LineStart;
    bool m_lastWasCr = false; // the last byte written belongs to this line and is a CR
};
