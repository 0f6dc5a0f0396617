// Results and records shared by the POP3 session and its worker thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Why a POP3 step failed; None means it succeeded.
enum class Pop3Error {
    None,
    BadInput,       // refused before anything was sent (e.g. CR, LF or NUL in a password)
    ConnectFailed,  // no connection to the host (name unknown, refused, unreachable)
    LoginRefused,   // the server answered USER or PASS with -ERR
    ServerRefused,  // the server answered another command with -ERR
    NoSuchMessage,  // the number is not one of this session's messages
    TooLarge,       // the reply went past the size cap; the connection was dropped
    Timeout,        // the server stayed silent past the time-out; the connection was dropped
    ConnectionLost, // the connection closed or failed mid-reply
    Protocol,       // the reply was not POP3
    NotConnected,   // the step needs a connection (or a login) that is not there
    Cancelled,      // abort() was called; the connection was dropped
    // TLS could not be set up, or the certificate was not valid; the password was not sent.
    TlsFailed,
    // No TLS and a server outside the local networks: the password was not sent.
    ClearTextRefused,
};

// Why TLS failed (Pop3Error::TlsFailed).
enum class Pop3TlsProblem {
    None,
    Refused,     // the server offered STLS and then refused it
    Handshake,   // the TLS negotiation failed (e.g. no TLS on the port)
    Untrusted,   // the certificate does not chain to a trusted authority
    Expired,     // the certificate's validity has ended
    NotYetValid, // the certificate's validity has not begun
    WrongName,   // the certificate does not name the server the account gives
};

struct Pop3Status {
    Pop3Error error = Pop3Error::None;
    QString serverText; // the server's words (after +OK / -ERR), or a short description
    // With Pop3Error::TlsFailed: why.
    Pop3TlsProblem tlsProblem = Pop3TlsProblem::None;

    bool ok() const { return error == Pop3Error::None; }
    static Pop3Status success(const QString& text = {}) { return {Pop3Error::None, text}; }
};

// A stable English name of the error kind, for logs and test output.
const char* Pop3ErrorName(Pop3Error error);

// One waiting message as LIST and UIDL describe it in the current session.
struct Pop3MessageInfo {
    int number = 0;  // valid only within the session that listed it
    qint64 size = 0; // octets, CR LF counted
    QByteArray uidl; // empty when the server gave none
};

Q_DECLARE_METATYPE(Pop3Status)
Q_DECLARE_METATYPE(Pop3MessageInfo)
