/*
 * Turns an account's server field into a host, port and security mode, and answers two questions
 * about numeric addresses. parse() strips an optional scheme and a trailing "/", then reads one of
 * three forms: bracketed IPv6, bare IPv6, or host with an optional ":port". The anonymous helpers
 * check each piece, and FailWith records why a field was rejected. isAddressLiteral and
 * isLocalNetwork rely only on inet_pton, so neither ever looks up a name.
 */
#include "Pop3Address.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {

using Problem = Pop3ServerAddress::Problem;

// Five characters at most, so the value always fits an int before the range check: "65536" passes
// the length test and fails the range. "0", "+80" and "8 0" are all rejected.
std::optional<quint16> ReadPort(QStringView text) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

// toLatin1 turns any character outside Latin-1 into '?', which inet_pton then refuses.
bool IsIpv6(QStringView text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// A host name or IPv4 address: no blanks, no characters that belong to a URL or a port.
bool IsPlainHost(QStringView text) {
    if (text.isEmpty() || text.size() > 253)
        return false;
    for (QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'[' || c == u']' || c == u':' ||
            c == u'\\' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Returns nullopt, and records why in *problem when the caller asked for it.
std::optional<Pop3ServerAddress> FailWith(Problem why, Problem* problem) {
    if (problem)
        *problem = why;
    return std::nullopt;
}

} // namespace

std::optional<Pop3ServerAddress> Pop3ServerAddress::parse(const QString& field, quint16 defaultPort,
                                                          Problem* problem) {
    // Reset first, so a successful parse always leaves None.
    if (problem)
        *problem = Problem::None;
    QStringView rest = QStringView(field).trimmed();
    if (rest.isEmpty())
        return FailWith(Problem::Empty, problem);

    std::optional<Pop3Security> scheme;
    if (rest.startsWith(u"pop3s://", Qt::CaseInsensitive)) {
        scheme = Pop3Security::ImplicitTls;
        rest = rest.sliced(8);
    } else if (rest.startsWith(u"pop3://", Qt::CaseInsensitive)) {
        scheme = Pop3Security::StartTlsWhenOffered;
        rest = rest.sliced(7);
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);

    Pop3ServerAddress address;
    QStringView portText;
    bool hasPort = false;
    // Example: "[::1]:1100" gives close 4, host "::1" and port text "1100". Anything after "]"
    // other than ":port", as in "[::1]x", is BadHost.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0 || !IsIpv6(rest.sliced(1, close - 1)))
            return FailWith(Problem::BadHost, problem);
        address.host = rest.sliced(1, close - 1).toString();
        QStringView after = rest.sliced(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return FailWith(Problem::BadHost, problem);
            hasPort = true;
            portText = after.sliced(1);
        }
    } else if (rest.count(u':') >= 2) {
        // More than one colon without brackets: a bare IPv6 address, which names no port.
        if (!IsIpv6(rest))
            return FailWith(Problem::BadHost, problem);
        address.host = rest.toString();
    } else {
        // At most one colon here. "host:" yields empty port text, which ReadPort refuses, so the
        // result is BadPort rather than the default port.
        const qsizetype colon = rest.indexOf(u':');
        QStringView host = colon < 0 ? rest : rest.first(colon);
        if (!IsPlainHost(host))
            return FailWith(Problem::BadHost, problem);
        address.host = host.toString();
        if (colon >= 0) {
            hasPort = true;
            portText = rest.sliced(colon + 1);
        }
    }

    // Precedence is an explicit port, then the scheme's standard port, then defaultPort.
    if (hasPort) {
        const std::optional<quint16> port = ReadPort(portText);
        if (!port)
            return FailWith(Problem::BadPort, problem);
        address.port = *port;
    } else if (scheme) {
        address.port = *scheme == Pop3Security::ImplicitTls ? kTlsPort : kPlainPort;
    } else {
        address.port = defaultPort;
    }
    if (scheme)
        address.security = *scheme;
    else if (address.port == kTlsPort)
        address.security = Pop3Security::ImplicitTls;
    return address;
}

bool Pop3ServerAddress::isAddressLiteral(const QString& host) {
    const QByteArray text = host.toLatin1();
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET6, text.constData(), &v6) == 1 ||
           inet_pton(AF_INET, text.constData(), &v4) == 1;
}

bool Pop3ServerAddress::isLocalNetwork(const QString& address) {
    // The zone is cut off before parsing, so "fe80::1%eth0" is read as "fe80::1".
    const QByteArray text = address.section(u'%', 0, 0).toLatin1(); // without an IPv6 zone
    in_addr v4{};
    in6_addr v6{};
    // The bytes are in network order. The 172 test keeps the second byte's high four bits equal to
    // 16, which accepts 16 to 31.
    auto localV4 = [](const unsigned char* b) {
        return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) ||
               (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254);
    };
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return localV4(reinterpret_cast<const unsigned char*>(&v4.s_addr));
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    const unsigned char* b = v6.s6_addr;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // An IPv4 address carried inside IPv6 is judged by its last four bytes, using the same IPv4
    // rules.
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(b, b + 16, loopback))
        return true;
    if (std::equal(b, b + 12, mappedPrefix))
        return localV4(b + 12);
    return (b[0] & 0xfe) == 0xfc                       // unique local fc00::/7
           || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80); // link-local fe80::/10
}
