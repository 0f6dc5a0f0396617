// Why a POP3 session failed, in the words the user is told: the kinds that the status bar and
// the message boxes name for an account ("connection refused", "wrong password", ...).
#pragma once

#include "Pop3Types.h"

enum class ConnectionFailure {
    Refused,        // nothing listens at the server's address and port
    Unreachable,    // no route to the server's network
    NameNotFound,   // the server's name has no address
    TimedOut,       // the server stayed silent past the time-out
    WrongPassword,  // the server refused the user ID or the password
    BadCharacters,  // the user ID or the password cannot be sent
    NoPassword,     // the password prompt was closed without a password
    ConnectionLost, // the connection closed mid-way
    NotPop3,        // the server does not speak POP3
    ServerRefused,  // the server answered a command with -ERR
    TooLarge,       // a reply went past its size limit
    MessageGone,    // the message is no longer on the server
    Insecure,       // no secure connection (TLS) could be made; the password was not sent
    Other,          // the connection could not be made for another reason
};

// The kind of a failed session's last error. `connected` tells whether the connection was
// made at all, for the errors that do not say it themselves.
ConnectionFailure ClassifyConnectionFailure(const Pop3Status& status, bool connected);
