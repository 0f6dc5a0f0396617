/*
 * Turns the host, port and protocol texts of the transport's sockets into numbers. A host that
 * starts with a digit is read as a dotted IPv4 address, and any other host is looked up with
 * getaddrinfo. A port or protocol that starts with a digit is parsed as decimal, and any other is
 * found by name, with a few fixed names as fallback or shortcut. Port names once found stay in a
 * table shared by every call for the rest of the run, and every failure throws ESocketException.
 */
#include "SocketResolve.h"

#include "AsyncSocket.h"

#include <QHash>
#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>

namespace {

// Skips leading spaces only, then reads ASCII digits up to the first other character and clamps at
// the int maximum: "  8080/tcp" gives 8080, and an overlong run of digits stops at 2147483647
// instead of overflowing.
int ParseDecimal(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    long value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = std::min<long>(value * 10 + (text[i].unicode() - '0'), 0x7fffffff);
    return int(value);
}

bool StartsWithDigit(const QString& s) {
    return !s.isEmpty() && s[0].unicode() >= '0' && s[0].unicode() <= '9';
}

// Service ports the program needs even where the services file lacks them.
int BuiltInPort(const QString& name) {
    if (name == u"smtp")
        return 25;
    if (name == u"domain")
        return 53;
    return -1;
}

int BuiltInProto(const QString& name) {
    if (name == u"tcp")
        return IPPROTO_TCP;
    if (name == u"udp")
        return IPPROTO_UDP;
    return -1;
}

} // namespace

QString SocketDottedAddress(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof(text));
    return QString::fromLatin1(text);
}

bool SocketIsDottedAddress(const QString& s, in_addr* out) {
    in_addr a{};
    // inet_pton answers 1 only for a full dotted-decimal IPv4 text, and out is written only then.
    const bool ok = ::inet_pton(AF_INET, s.toLatin1().constData(), &a) == 1;
    if (ok && out)
        *out = a;
    return ok;
}

quint32 SocketResolveHost(const QString& text) {
    if (text.isEmpty() || text.size() >= 257)
        throw ESocketException("SocketResolveHost: '" + text + "' Invalid Hostname.");
    const QString host = text.trimmed();
    // A text starting with a digit is never looked up by name; it is only read as a dotted
    // address.
    if (!StartsWithDigit(host)) {
        // A blocking look-up: callers pass addresses or names resolved beforehand.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
            throw ESocketException(
                QStringLiteral("SocketResolveHost: Cannot convert host address '%1'").arg(host));
        // Only AF_INET results were asked for, so the first entry holds a sockaddr_in, and its
        // address is already in network byte order.
        const quint32 addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        ::freeaddrinfo(found);
        return addr;
    }
    in_addr a{};
    if (!SocketIsDottedAddress(host, &a)) {
        if (host == u"255.255.255.255")
            return INADDR_BROADCAST;
        throw ESocketException("SocketResolveHost: '" + text + "' Invalid IP address.");
    }
    return a.s_addr;
}

quint16 SocketResolvePort(const QString& port, const QString& proto) {
    if (port.isEmpty() || port.size() >= 32)
        throw ESocketException(QStringLiteral("SocketResolvePort: Invalid Port."));
    if (StartsWithDigit(port.trimmed()))
        return quint16(ParseDecimal(port));
    const QString name = port.trimmed();
    const QByteArray p = proto.trimmed().toLatin1();
    // The services file is read once per name: every connection asks for the same port.
    static QHash<QString, quint16> known;
    // The key joins name and protocol, as "domain/udp", so each pair reaches the services file
    // once.
    const QString key = name + u'/' + QString::fromLatin1(p);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    quint16 number = 0;
    // A null protocol lets getservbyname match the name under any protocol; s_port comes in
    // network order, hence ntohs.
    if (const servent* s =
            ::getservbyname(name.toLatin1().constData(), p.isEmpty() ? nullptr : p.constData()))
        number = ntohs(quint16(s->s_port));
    else if (const int builtIn = BuiltInPort(name); builtIn > 0)
        number = quint16(builtIn);
    else
        throw ESocketException(
            QStringLiteral("SocketResolvePort: Cannot convert port '%1'").arg(port));
    known.insert(key, number);
    return number;
}

int SocketResolveProto(const QString& text) {
    if (text.isEmpty() || text.size() >= 32)
        throw ESocketException(QStringLiteral("SocketResolveProto: Invalid Protocol."));
    if (StartsWithDigit(text.trimmed()))
        return ParseDecimal(text);
    const QString name = text.trimmed();
    // The two the transport uses have fixed numbers: no need to read the protocols file.
    if (const int builtIn = BuiltInProto(name.toLower()); builtIn > 0)
        return builtIn;
    // Other names go to the protocols database with their case as given; only the two built-in
    // names are matched without regard to case.
    if (const protoent* p = ::getprotobyname(name.toLatin1().constData()))
        return p->p_proto;
    throw ESocketException(
        QStringLiteral("SocketResolveProto: Cannot convert protocol '%1'").arg(text));
}
