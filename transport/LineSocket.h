// The socket's line layer: in line mode the user's OnDataAvailable sees one line at a time,
// its line end included, and Receive hands out no more than that line. A line that does not
// end within LineLimit bytes closes the connection, so a peer cannot make the buffer grow
// without end.
#pragma once

#include "SocksSocket.h"

class TCustomLineSocket : public TCustomSocksSocket {
    Q_OBJECT
public:
    static constexpr int LineLimit = 64 * 1024;
    // Complete lines the user has not read yet may hold this much before the peer is cut off.
    static constexpr int BufferLimit = 16 * LineLimit;

    using TCustomSocksSocket::TCustomSocksSocket;

    // Published properties: the component's interface, whether or not this program reads
    // them. Lines are split only while LineMode holds and LineEnd is not empty.
    bool LineMode() const { return m_lineMode; }
    virtual void SetLineMode(bool value);
    QByteArray LineEnd() const { return m_lineEnd; }
    // What is buffered is split again at the new line end.
    void SetLineEnd(const QByteArray& value);
    int GetRcvdCount() override;

protected:
    void ResetToDefaults() override;
    bool FireDataAvailable(int error) override;
    void FireSessionClosed(int error) override;
    int RecvRaw(char* buffer, int length, int flags) override;

private:
    bool Splitting() const { return m_lineMode && !m_lineEnd.isEmpty() && !SocksNegotiating(); }
    // Moves everything waiting on the socket into the line buffer; false when the peer sent
    // too long a line and the connection was closed.
    bool FillLineBuffer();
    int NextLineLength() const;
    // Hands out complete lines while the user reads them.
    void DeliverLines(int error);
    // Fires OnDataAvailable while the user keeps reading what is buffered.
    void DeliverWhileRead(int error);
    // Offers what is buffered again under a new mode or line end, from the event loop.
    void OfferBufferedAgain();

    bool m_lineMode = false;
    QByteArray m_lineEnd = QByteArrayLiteral("\r\n");
    QByteArray m_lineBuffer;
    int m_lineLength = 0; // bytes of the line being delivered not yet read
};
