// The account's server field read as host and port, and which addresses count as local.
#include "Pop3Address.h"

#include <gtest/gtest.h>

namespace {

using Problem = Pop3ServerAddress::Problem;

TEST(Pop3Address, ServerFieldGivesHostPortAndTls) {
    struct Case {
        const char* field;
        const char* host;
        int port;
        bool implicitTls;
    };
    // Port 995 alone implies implicit TLS; the pop3s scheme implies it with any port, while the
    // pop3 scheme keeps 995 plain. Spaces around the field are trimmed, leading zeros in a port
    // are accepted, and a bare IPv6 address keeps all its colons.
    const Case cases[] = {
        {"pop.example.net", "pop.example.net", 110, false},
        {"  pop.example.net  ", "pop.example.net", 110, false},
        {"pop.example.net:1110", "pop.example.net", 1110, false},
        {"pop.example.net:995", "pop.example.net", 995, true},
        {"192.0.2.7:65535", "192.0.2.7", 65535, false},
        {"[2001:db8::1]", "2001:db8::1", 110, false},
        {"[2001:db8::1]:995", "2001:db8::1", 995, true},
        {"2001:db8::1", "2001:db8::1", 110, false}, // bare: all colons belong to the address
        {"::1", "::1", 110, false},
        {"pop3s://pop.example.net", "pop.example.net", 995, true},
        {"POP3S://pop.example.net:2995/", "pop.example.net", 2995, true},
        {"pop3://pop.example.net:995", "pop.example.net", 995, false},
        {"pop.example.net:00110", "pop.example.net", 110, false},
    };
    for (const Case& c : cases) {
        // Starting from a value other than None shows that parse writes None on success.
        Problem problem = Problem::BadHost;
        const auto address = Pop3ServerAddress::parse(QString::fromUtf8(c.field), 110, &problem);
        ASSERT_TRUE(address.has_value()) << c.field;
        EXPECT_EQ(problem, Problem::None) << c.field;
        EXPECT_EQ(address->host, QString::fromUtf8(c.host)) << c.field;
        EXPECT_EQ(address->port, c.port) << c.field;
        EXPECT_EQ(address->security == Pop3Security::ImplicitTls, c.implicitTls) << c.field;
    }
    // The caller's default applies only where the field names neither port nor scheme.
    EXPECT_EQ(Pop3ServerAddress::parse(QStringLiteral("pop.example.net"), 2110)->port, 2110);
    EXPECT_EQ(Pop3ServerAddress::parse(QStringLiteral("pop.example.net:7"), 2110)->port, 7);
}

TEST(Pop3Address, FieldsThatNameNoUsablePortOrHostAreRefused) {
    struct Case {
        const char* field;
        Problem problem;
    };
    // Empty or blank fields are Empty. Ports that are zero, above 65535, missing, signed or not
    // all digits are BadPort. An unclosed bracket, a bracketed name, text after the bracket, a bad
    // IPv6 address, a space, a user part or no host are BadHost.
    const Case cases[] = {
        {"", Problem::Empty},
        {"   ", Problem::Empty},
        {"pop.example.net:0", Problem::BadPort},
        {"pop.example.net:65536", Problem::BadPort},
        {"pop.example.net:99999999999", Problem::BadPort},
        {"pop.example.net:", Problem::BadPort},
        {"pop.example.net:-1", Problem::BadPort},
        {"pop.example.net:11o", Problem::BadPort},
        {"[2001:db8::1]:0", Problem::BadPort},
        {"[2001:db8::1]:", Problem::BadPort},
        {"[2001:db8::1", Problem::BadHost},
        {"[pop.example.net]:110", Problem::BadHost},
        {"[2001:db8::1]x", Problem::BadHost},
        {"2001:db8::zz", Problem::BadHost},
        {"pop example.net", Problem::BadHost},
        {"user@pop.example.net", Problem::BadHost},
        {":110", Problem::BadHost},
    };
    for (const Case& c : cases) {
        // Starting from None shows that parse writes the problem on failure.
        Problem problem = Problem::None;
        EXPECT_FALSE(Pop3ServerAddress::parse(QString::fromUtf8(c.field), 110, &problem))
            << c.field;
        EXPECT_EQ(problem, c.problem) << c.field;
    }
}

TEST(Pop3Address, LocalNetworksAreLoopbackPrivateAndLinkLocal) {
    // Loopback, the private IPv4 ranges, link-local, the IPv6 loopback, unique-local and
    // link-local addresses (a zone suffix allowed) and an IPv4-mapped private address count as
    // local.
    const char* local[] = {"127.0.0.1",      "127.9.9.9",   "10.1.2.3",          "172.16.0.1",
                           "172.31.255.255", "192.168.1.1", "169.254.3.4",       "::1",
                           "fd12:3456::1",   "fe80::1%lo",  "::ffff:192.168.0.9"};
    // Addresses just outside each private range, an IPv6 address outside the local ranges, a
    // mapped public address, a host name, empty text and the unspecified address count as distant.
    const char* distant[] = {"8.8.8.8",  "172.32.0.1",  "172.15.255.255", "192.169.0.1",
                             "11.0.0.1", "2001:db8::1", "::ffff:8.8.8.8", "pop.example.net",
                             "",         "::"};
    for (const char* a : local)
        EXPECT_TRUE(Pop3ServerAddress::isLocalNetwork(QString::fromLatin1(a))) << a;
    for (const char* a : distant)
        EXPECT_FALSE(Pop3ServerAddress::isLocalNetwork(QString::fromLatin1(a))) << a;
}

} // namespace
