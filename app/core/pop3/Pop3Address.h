// Where an account's POP3 server is: its server field read as "host", "host:port", "[v6]",
// "[v6]:port" or a bare IPv6 address, optionally after "pop3s://" (TLS from the first byte) or
// "pop3://" (TLS through STLS when offered). Port 995 means TLS from the first byte unless the
// field says "pop3://"; without a port the field's scheme or the caller's default decides it.
#pragma once

#include <QString>
#include <optional>

enum class Pop3Security {
    StartTlsWhenOffered, // plain connection, switched to TLS by STLS whenever CAPA offers it
    ImplicitTls,         // TLS from the first byte
};

struct Pop3ServerAddress {
    static constexpr quint16 kPlainPort = 110;
    static constexpr quint16 kTlsPort = 995;

    enum class Problem { None, Empty, BadHost, BadPort };

    QString host; // a name or an address, without brackets
    quint16 port = kPlainPort;
    Pop3Security security = Pop3Security::StartTlsWhenOffered;

    // defaultPort applies when the field names no port and no scheme.
    static std::optional<Pop3ServerAddress>
    parse(const QString& field, quint16 defaultPort = kPlainPort, Problem* problem = nullptr);

    // True for an IPv4 or IPv6 address written as such (no name look-up).
    static bool isAddressLiteral(const QString& host);
    // True for a numeric address of this machine or of a private network: loopback, the
    // private IPv4 ranges, link-local, and IPv6 unique local addresses.
    static bool isLocalNetwork(const QString& address);
};
