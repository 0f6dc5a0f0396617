/*
 * Maps each Pop3Error to a fixed lower-case English phrase for logs and tests, with "unknown" for
 * a value outside the enum.
 */
#include "Pop3Types.h"

const char* Pop3ErrorName(Pop3Error error) {
    switch (error) {
    case Pop3Error::None:
        return "none";
    case Pop3Error::BadInput:
        return "bad input";
    case Pop3Error::ConnectFailed:
        return "connect failed";
    case Pop3Error::LoginRefused:
        return "login refused";
    case Pop3Error::ServerRefused:
        return "server refused";
    case Pop3Error::NoSuchMessage:
        return "no such message";
    case Pop3Error::TooLarge:
        return "too large";
    case Pop3Error::Timeout:
        return "time-out";
    case Pop3Error::ConnectionLost:
        return "connection lost";
    case Pop3Error::Protocol:
        return "protocol error";
    case Pop3Error::NotConnected:
        return "not connected";
    case Pop3Error::Cancelled:
        return "cancelled";
    case Pop3Error::TlsFailed:
        return "TLS failed";
    case Pop3Error::ClearTextRefused:
        return "clear text refused";
    }
    // Reached only by a value that matches no case, such as an integer cast to Pop3Error.
    return "unknown";
}
