// What a test does when something it needs from outside is missing: a peer program (Dovecot,
// dnsmasq, the SMTP sink), a private network or mount namespace, sample data from the system.
#pragma once

#include <QStandardPaths>
#include <QString>

namespace QorTest {

// scripts/test (and so CI) sets QOR_REQUIRE_PEERS=1: then a missing need is a failure, and no
// test may skip at all. On a developer's machine without it such a test skips, naming the cause.
inline bool PeersRequired() {
    return qEnvironmentVariableIntValue("QOR_REQUIRE_PEERS") == 1;
}

// A peer program found on PATH only, so that taking it off PATH shows what a machine without
// it does. Debian keeps these in /usr/sbin, which is on the superuser's PATH.
inline QString FindPeerProgram(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

} // namespace QorTest

// Ends the current GoogleTest test because an outside need is missing: a skip naming the
// cause, or, when peers are required, a failure naming it. One statement, like GTEST_SKIP().
#define QOR_SKIP_UNLESS_REQUIRED(cause)                                                            \
    return GTEST_MESSAGE_AT_(__FILE__, __LINE__,                                                   \
                             QorTest::PeersRequired()                                              \
                                 ? "Failed: missing, and QOR_REQUIRE_PEERS=1 requires it"          \
                                 : "",                                                             \
                             QorTest::PeersRequired() ? ::testing::TestPartResult::kFatalFailure   \
                                                      : ::testing::TestPartResult::kSkip)          \
           << (cause)

// The same for a QtTest test function: QSKIP naming the cause, or, when peers are required,
// QFAIL naming it. The cause is a text (const char* or QString).
#define QOR_QSKIP_UNLESS_REQUIRED(cause)                                                           \
    do {                                                                                           \
        const QString m_qorMissing = (cause);                                                      \
        if (QorTest::PeersRequired())                                                              \
            QFAIL(qPrintable(m_qorMissing +                                                        \
                             QStringLiteral(" (missing, and QOR_REQUIRE_PEERS=1 requires it)")));  \
        QSKIP(qPrintable(m_qorMissing));                                                           \
    } while (false)
