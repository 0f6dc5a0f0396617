/*
 * Runs a GnuTLS client session that never touches a socket: the library reads and writes through
 * the pull and push callbacks given to the constructor, reached through the State whose address is
 * the session's transport pointer. handshake() must succeed before read() or write() do anything,
 * since both refuse while no session exists. Any handshake, read or write failure sets
 * State::failed, and after that every read and write returns -1 at once. The destructor frees the
 * session and credentials only when handshake() got far enough to allocate them.
 */
#include "Pop3Tls.h"

#include "Pop3Address.h"

#include <cerrno>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

// The library's transport pointer is this struct's address, so PullFrom and PushTo reach the
// callbacks and the session through it; failed stays true once set.
struct Pop3Tls::State {
    Io pull;
    ConstIo push;
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_session_t session = nullptr;
    bool failed = false;
};

namespace {

// Passes the library's read request to the pull callback; on failure it hands errno to the session
// so the library can tell a retryable EAGAIN or EINTR from a real error, and EIO stands in when
// errno is 0.
ssize_t PullFrom(gnutls_transport_ptr_t pointer, void* buffer, size_t count) {
    auto* state = static_cast<Pop3Tls::State*>(pointer);
    ssize_t got = state->pull(buffer, count);
    if (got < 0)
        gnutls_transport_set_errno(state->session, errno ? errno : EIO);
    return got;
}

// The write side of PullFrom, with the same errno handling.
ssize_t PushTo(gnutls_transport_ptr_t pointer, const void* buffer, size_t count) {
    auto* state = static_cast<Pop3Tls::State*>(pointer);
    ssize_t sent = state->push(buffer, count);
    if (sent < 0)
        gnutls_transport_set_errno(state->session, errno ? errno : EIO);
    return sent;
}

QString LibraryText(int code) {
    return QString::fromUtf8(gnutls_strerror(code));
}

// The one reason the user is told, from the verifier's flags.
Pop3TlsProblem ProblemOf(unsigned status) {
    // Trust problems are checked first, so a certificate that is both expired and signed by an
    // unknown issuer is reported as Untrusted, not Expired.
    if (status & (GNUTLS_CERT_SIGNER_NOT_FOUND | GNUTLS_CERT_SIGNER_NOT_CA | GNUTLS_CERT_REVOKED))
        return Pop3TlsProblem::Untrusted;
    if (status & GNUTLS_CERT_EXPIRED)
        return Pop3TlsProblem::Expired;
    if (status & GNUTLS_CERT_NOT_ACTIVATED)
        return Pop3TlsProblem::NotYetValid;
    if (status & GNUTLS_CERT_UNEXPECTED_OWNER)
        return Pop3TlsProblem::WrongName;
    // Any other flag set by the verifier also counts as Untrusted.
    return Pop3TlsProblem::Untrusted;
}

} // namespace

// Only stores the callbacks; no library object exists until handshake() runs.
Pop3Tls::Pop3Tls(Io pull, ConstIo push) : m_state(std::make_unique<State>()) {
    m_state->pull = std::move(pull);
    m_state->push = std::move(push);
}

// Either handle may still be null when handshake() failed early or never ran.
Pop3Tls::~Pop3Tls() {
    if (m_state->session)
        gnutls_deinit(m_state->session);
    if (m_state->credentials)
        gnutls_certificate_free_credentials(m_state->credentials);
}

bool Pop3Tls::handshake(const QString& host, const QString& caFile, Pop3TlsProblem* problem,
                        QString* reason) {
    State& s = *m_state;
    // Marks the state failed so later reads and writes refuse, and fills both outputs before
    // returning false.
    auto fail = [&](Pop3TlsProblem why, const QString& text) {
        s.failed = true;
        *problem = why;
        *reason = text;
        return false;
    };
    if (gnutls_certificate_allocate_credentials(&s.credentials) < 0)
        return fail(Pop3TlsProblem::Handshake, QStringLiteral("out of memory"));
    // Both loaders return how many certificates they loaded, or a negative error code.
    const int trusted = caFile.isEmpty() ? gnutls_certificate_set_x509_system_trust(s.credentials)
                                         : gnutls_certificate_set_x509_trust_file(
                                               s.credentials, caFile.toLocal8Bit().constData(),
                                               GNUTLS_X509_FMT_PEM);
    // Zero loaded counts as failure too: with no authority, no certificate could pass
    // verification.
    if (trusted <= 0)
        return fail(Pop3TlsProblem::Untrusted,
                    QStringLiteral("no trusted certificate authority could be loaded"));

    if (gnutls_init(&s.session, GNUTLS_CLIENT) < 0)
        return fail(Pop3TlsProblem::Handshake, QStringLiteral("out of memory"));
    gnutls_set_default_priority(s.session);
    gnutls_credentials_set(s.session, GNUTLS_CRD_CERTIFICATE, s.credentials);
    const QByteArray name = host.toUtf8();
    // Server Name Indication carries names only, never addresses.
    if (!Pop3ServerAddress::isAddressLiteral(host))
        gnutls_server_name_set(s.session, GNUTLS_NAME_DNS, name.constData(), size_t(name.size()));
    // The handshake fails unless the chain is trusted and the certificate names `host`
    // (an address is matched against the certificate's IP addresses).
    gnutls_session_set_verify_cert(s.session, name.constData(), 0);
    // The State lives on the heap behind m_state, so this address holds for as long as the Pop3Tls
    // object does.
    gnutls_transport_set_ptr(s.session, &s);
    gnutls_transport_set_pull_function(s.session, PullFrom);
    gnutls_transport_set_push_function(s.session, PushTo);

    int r;
    // Non-fatal results such as GNUTLS_E_AGAIN or GNUTLS_E_INTERRUPTED retry the handshake; a
    // warning alert ends the loop and, being negative, is then reported as a Handshake failure.
    do {
        r = gnutls_handshake(s.session);
    } while (r < 0 && !gnutls_error_is_fatal(r) && r != GNUTLS_E_WARNING_ALERT_RECEIVED);
    // On a verification failure the verifier's flags choose the problem kind, and the library's
    // printed description of those flags replaces the generic error text when printing succeeds;
    // that buffer is released with gnutls_free.
    if (r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
        const unsigned status = gnutls_session_get_verify_cert_status(s.session);
        gnutls_datum_t text{};
        QString words = LibraryText(r);
        if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) == 0) {
            words = QString::fromUtf8(reinterpret_cast<const char*>(text.data), int(text.size));
            gnutls_free(text.data);
        }
        return fail(ProblemOf(status), words);
    }
    if (r < 0)
        return fail(Pop3TlsProblem::Handshake, LibraryText(r));
    return true;
}

ssize_t Pop3Tls::read(void* buffer, size_t count) {
    State& s = *m_state;
    if (s.failed || !s.session)
        return -1;
    // Retries on AGAIN or INTERRUPTED and returns only positive counts, so the caller never sees
    // 0.
    for (;;) {
        ssize_t got = gnutls_record_recv(s.session, buffer, count);
        if (got > 0)
            return got;
        if (got == GNUTLS_E_AGAIN || got == GNUTLS_E_INTERRUPTED)
            continue;
        // 0 is the server's close_notify: for POP3 an end of stream like any other.
        s.failed = true;
        return -1;
    }
}

ssize_t Pop3Tls::write(const void* buffer, size_t count) {
    State& s = *m_state;
    if (s.failed || !s.session)
        return -1;
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    // gnutls_record_send may take only part of the buffer, so this loops until all of it is sent;
    // for example 10000 bytes sent as 4096 and then 5904 still return 10000.
    while (done < count) {
        ssize_t sent = gnutls_record_send(s.session, bytes + done, count - done);
        if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED)
            continue;
        if (sent <= 0) {
            s.failed = true;
            return -1;
        }
        done += size_t(sent);
    }
    return ssize_t(count);
}
