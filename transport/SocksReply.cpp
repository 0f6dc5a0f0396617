/*
 * Builds the requests a client sends while a SOCKS 4, 4A or 5 connection is set up, and reads the
 * server's replies from whatever bytes have arrived. Each reader checks a version byte, and in
 * connect replies a status byte, as soon as that byte is there, so a wrong one fails the reply
 * before the rest has come. Until the whole reply is present a reader returns a default Reply,
 * whose outcome is NeedMore. Done carries the reply's length so the caller can split off bytes
 * that follow it.
 */
#include "SocksReply.h"

namespace Socks {
namespace {

quint8 Byte(const QByteArray& bytes, int i) {
    return quint8(bytes.at(i));
}

QByteArray PortBytes(quint16 port) {
    QByteArray out;
    out.append(char(port >> 8));
    out.append(char(port & 0xff));
    return out;
}

Reply Whole(int length) {
    Reply r;
    r.outcome = Outcome::Done;
    r.length = length;
    return r;
}

// Maps the SOCKS 5 reply field to the program's error numbers; 0 never arrives here, because the
// caller passes only a nonzero status.
Reply Connect5Error(int code) {
    switch (code) {
    case 1:
        return Failure(20004, QStringLiteral("general SOCKS server failure"));
    case 2:
        return Failure(20005, QStringLiteral("connection not allowed by ruleset"));
    case 3:
        return Failure(20006, QStringLiteral("network unreachable"));
    case 4:
        return Failure(20007, QStringLiteral("host unreachable"));
    case 5:
        return Failure(20008, QStringLiteral("connection refused"));
    case 6:
        return Failure(20009, QStringLiteral("time to live expired"));
    case 7:
        return Failure(20010, QStringLiteral("command not supported"));
    case 8:
        return Failure(20011, QStringLiteral("address type not supported"));
    default:
        return Failure(20012, QStringLiteral("unassigned error #%1").arg(code));
    }
}

Reply ReadConnect5(const QByteArray& bytes) {
    if (bytes.size() >= 1 && Byte(bytes, 0) != 5)
        return Failure(20002, QStringLiteral("socks version error"));
    if (bytes.size() >= 2 && Byte(bytes, 1) != 0)
        return Connect5Error(Byte(bytes, 1));
    // The address type is byte 3 and, for a name, its length is byte 4, so five bytes decide the
    // length of the whole reply.
    if (bytes.size() < 5)
        return {};
    int length = 0;
    switch (Byte(bytes, 3)) {
    // Version, status, reserved and type bytes, then a four-byte IPv4 address and a two-byte port:
    // 4 + 4 + 2 = 10.
    case 1:
        length = 10;
        break;
    case 3:
        // The same frame with a length byte and the name in place of the address: a 9-byte name
        // gives 7 + 9 = 16 bytes.
        length = 7 + Byte(bytes, 4);
        break;
    default:
        return Failure(20011, QStringLiteral("address type not supported"));
    }
    // A name of up to 255 bytes could make a reply of 262 bytes, more than the socket's buffer
    // holds.
    if (length > ReplyBufferSize)
        return Failure(20001, QStringLiteral("too much data availaible"));
    if (bytes.size() < length)
        return {};
    Reply r = Whole(length);
    if (Byte(bytes, 3) == 1) {
        r.boundAddress = QStringLiteral("%1.%2.%3.%4")
                             .arg(Byte(bytes, 4))
                             .arg(Byte(bytes, 5))
                             .arg(Byte(bytes, 6))
                             .arg(Byte(bytes, 7));
    } else {
        r.boundAddress = QString::fromLatin1(bytes.mid(5, Byte(bytes, 4)));
    }
    r.boundPort = QString::number(Byte(bytes, length - 2) * 256 + Byte(bytes, length - 1));
    return r;
}

// A SOCKS 4 reply always has 8 bytes: a zero version byte, a status where 90 means granted, then
// the port and the IPv4 address, high byte first.
Reply ReadConnect4(const QByteArray& bytes) {
    if (bytes.size() >= 1 && Byte(bytes, 0) != 0)
        return Failure(20002, QStringLiteral("socks version error"));
    if (bytes.size() >= 2) {
        switch (Byte(bytes, 1)) {
        case 90:
            break;
        case 91:
            return Failure(20016, QStringLiteral("request rejected or failed"));
        case 92:
            return Failure(20008, QStringLiteral("connection refused"));
        case 93:
            return Failure(20015, QStringLiteral("authentification failed"));
        default:
            return Failure(20012, QStringLiteral("unassigned error #%1").arg(Byte(bytes, 1)));
        }
    }
    if (bytes.size() < 8)
        return {};
    Reply r = Whole(8);
    r.boundPort = QString::number(Byte(bytes, 2) * 256 + Byte(bytes, 3));
    r.boundAddress = QStringLiteral("%1.%2.%3.%4")
                         .arg(Byte(bytes, 4))
                         .arg(Byte(bytes, 5))
                         .arg(Byte(bytes, 6))
                         .arg(Byte(bytes, 7));
    return r;
}

} // namespace

Reply Failure(int error, const QString& message) {
    Reply r;
    r.outcome = Outcome::Failed;
    r.error = error;
    r.message = message;
    return r;
}

Reply ReadMethodReply(const QByteArray& bytes) {
    // The client sends nothing more until it has read this reply, so a third byte is refused as
    // too much data.
    if (bytes.size() > 2)
        return Failure(20001, QStringLiteral("too much data availaible"));
    if (bytes.size() >= 1 && Byte(bytes, 0) != 5)
        return Failure(20002, QStringLiteral("socks version error"));
    if (bytes.size() < 2)
        return {};
    Reply r = Whole(2);
    r.method = Byte(bytes, 1);
    // Only no authentication (0) and user code with password (2) are accepted; any other method,
    // such as the 0xFF of no acceptable method, fails here.
    if (r.method != 0 && r.method != 2)
        return Failure(20003, QStringLiteral("authentification method not acceptable"));
    return r;
}

Reply ReadAuthReply(const QByteArray& bytes) {
    if (bytes.size() > 2)
        return Failure(20001, QStringLiteral("too much data availaible"));
    if (bytes.size() >= 1 && Byte(bytes, 0) != 1)
        return Failure(20002, QStringLiteral("socks version error"));
    if (bytes.size() < 2)
        return {};
    if (Byte(bytes, 1) != 0)
        return Failure(20015, QStringLiteral("socks authentication failed"));
    return Whole(2);
}

Reply ReadConnectReply(const QByteArray& bytes, bool socks5) {
    return socks5 ? ReadConnect5(bytes) : ReadConnect4(bytes);
}

QByteArray MethodRequest(bool withUserCode) {
    // Version 5, one method offered, then that method: 2 for user code and password, 0 for none.
    return QByteArray("\x05\x01", 2) + char(withUserCode ? 2 : 0);
}

QByteArray AuthRequest(const QByteArray& userCode, const QByteArray& password) {
    QByteArray out;
    out.append(char(1));
    out.append(char(userCode.size()));
    out.append(userCode);
    out.append(char(password.size()));
    out.append(password);
    return out;
}

QByteArray Connect5Request(const QByteArray& host, quint16 port) {
    // Version 5, the connect command, a reserved zero and address type 3, so the proxy resolves
    // the host name itself.
    QByteArray out("\x05\x01\x00\x03", 4);
    out.append(char(host.size()));
    out.append(host);
    out.append(PortBytes(port));
    return out;
}

QByteArray Connect4Request(quint32 addressNetworkOrder, quint16 port, const QByteArray& userCode) {
    QByteArray out("\x04\x01", 2);
    out.append(PortBytes(port));
    // The address is copied byte for byte, so it must already be in network order to go out high
    // byte first.
    out.append(reinterpret_cast<const char*>(&addressNetworkOrder), 4);
    out.append(userCode);
    out.append('\0');
    return out;
}

QByteArray Connect4aRequest(const QByteArray& host, quint16 port, const QByteArray& userCode) {
    QByteArray out("\x04\x01", 2);
    out.append(PortBytes(port));
    out.append(QByteArray("\x00\x00\x00\x01", 4));
    out.append(userCode);
    out.append('\0');
    out.append(host);
    out.append('\0');
    return out;
}

} // namespace Socks
