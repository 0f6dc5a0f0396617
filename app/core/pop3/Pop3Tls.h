// TLS over the socket of a POP3 session (GnuTLS). It moves no byte itself: every record goes
// through the two functions it is given, which wait with the session's time-outs, budgets and
// abort, so TLS changes none of them. The server's certificate must chain to the system's
// trust store (or to the CA file a test gives) and name the host the user wrote.
#pragma once

#include "Pop3Types.h"

#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class Pop3Tls {
public:
    // Read or write some bytes, waiting as the session waits; -1 with errno set on failure.
    using Io = std::function<ssize_t(void* buffer, size_t count)>;
    using ConstIo = std::function<ssize_t(const void* buffer, size_t count)>;

    Pop3Tls(Io pull, ConstIo push);
    ~Pop3Tls();
    Pop3Tls(const Pop3Tls&) = delete;
    Pop3Tls& operator=(const Pop3Tls&) = delete;

    // Runs the handshake and verifies the certificate for `host` (a name or an address).
    // caFile, when not empty, replaces the system's trust store. On failure *problem says
    // why and *reason holds the library's words.
    bool handshake(const QString& host, const QString& caFile, Pop3TlsProblem* problem,
                   QString* reason);

    // The plaintext of at least one byte, or -1 after a failure (the connection is unusable).
    ssize_t read(void* buffer, size_t count);
    // Writes all of the buffer; -1 after a failure.
    ssize_t write(const void* buffer, size_t count);

    struct State; // the library's session, reached from its transport callbacks

private:
    std::unique_ptr<State> m_state;
};
