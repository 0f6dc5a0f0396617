// The replies a SOCKS 4, 4A or 5 server sends while a connection is set up, read from the
// bytes collected so far. Each reader says whether the reply is whole, still incomplete or
// wrong; it never reads past the bytes it is given.
#pragma once

#include <QByteArray>
#include <QString>

namespace Socks {

// The largest reply the socket collects; a longer one is refused.
inline constexpr int ReplyBufferSize = 128;
// Names, user codes and passwords travel with a one-byte length.
inline constexpr int MaxFieldLength = 255;

enum class Outcome { NeedMore, Done, Failed };

struct Reply {
    Outcome outcome = Outcome::NeedMore;
    int error = 0;        // a SOCKS error code (20001 and up) when Failed
    QString message;      // its text
    int length = 0;       // bytes of the whole reply when Done
    int method = 0;       // the chosen method of a method reply
    QString boundAddress; // of a connect reply
    QString boundPort;
};

Reply Failure(int error, const QString& message);

// The SOCKS 5 method reply: version 5 and the chosen method (exactly two bytes).
Reply ReadMethodReply(const QByteArray& bytes);
// The user-code authentication reply (version 1 and a status, exactly two bytes).
Reply ReadAuthReply(const QByteArray& bytes);
// The connect reply of SOCKS 5 (socks5 true) or of SOCKS 4 and 4A; bytes after the reply
// belong to the connection and are not looked at.
Reply ReadConnectReply(const QByteArray& bytes, bool socks5);

// The requests sent to the server. Fields longer than MaxFieldLength are the caller's to
// refuse before calling.
QByteArray MethodRequest(bool withUserCode);
QByteArray AuthRequest(const QByteArray& userCode, const QByteArray& password);
QByteArray Connect5Request(const QByteArray& host, quint16 port);
// SOCKS 4 with an IPv4 address in network order; SOCKS 4A with the host name.
QByteArray Connect4Request(quint32 addressNetworkOrder, quint16 port, const QByteArray& userCode);
QByteArray Connect4aRequest(const QByteArray& host, quint16 port, const QByteArray& userCode);

} // namespace Socks
