/*
 * Maps a POP3 session's last error to the failure kind the user is told about. Most errors map one
 * to one. A failed connect is told apart by comparing the transport's reason text with the
 * system's own error messages. The connected flag separates a server that answered wrongly from
 * one that was never reached.
 */
#include "ConnectionFailure.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace {

// The transport reports a failed connection in the system's own words (strerror and
// gai_strerror of this process, so in its locale): the same calls here find the cause again.
bool SaysOneOf(const QString& reason, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        if (reason == QString::fromLocal8Bit(text))
            return true;
    return false;
}

// The groups are tested in a fixed order and the first match wins; a reason equal to none of the
// listed messages becomes Other. For example, a reason equal to strerror(ETIMEDOUT) misses the
// three earlier groups and yields TimedOut.
ConnectionFailure ConnectFailure(const QString& reason) {
    if (SaysOneOf(reason, {std::strerror(ECONNREFUSED)}))
        return ConnectionFailure::Refused;
    if (SaysOneOf(reason, {std::strerror(ENETUNREACH), std::strerror(EHOSTUNREACH),
                           std::strerror(ENETDOWN), std::strerror(EHOSTDOWN)}))
        return ConnectionFailure::Unreachable;
    if (SaysOneOf(reason, {gai_strerror(EAI_NONAME), gai_strerror(EAI_NODATA),
                           gai_strerror(EAI_AGAIN), gai_strerror(EAI_FAIL)}))
        return ConnectionFailure::NameNotFound;
    if (SaysOneOf(reason, {std::strerror(ETIMEDOUT)}))
        return ConnectionFailure::TimedOut;
    return ConnectionFailure::Other;
}

} // namespace

ConnectionFailure ClassifyConnectionFailure(const Pop3Status& status, bool connected) {
    switch (status.error) {
    case Pop3Error::ConnectFailed:
        // Once connected, a connect failure means the peer answered but not as POP3, so its reason
        // text is not examined.
        return connected ? ConnectionFailure::NotPop3 : ConnectFailure(status.serverText);
    case Pop3Error::Timeout:
        return ConnectionFailure::TimedOut;
    case Pop3Error::LoginRefused:
        return ConnectionFailure::WrongPassword;
    case Pop3Error::BadInput:
        return ConnectionFailure::BadCharacters;
    case Pop3Error::ServerRefused:
        return ConnectionFailure::ServerRefused;
    case Pop3Error::NoSuchMessage:
        return ConnectionFailure::MessageGone;
    case Pop3Error::TooLarge:
        return ConnectionFailure::TooLarge;
    case Pop3Error::Protocol:
        return ConnectionFailure::NotPop3;
    case Pop3Error::ConnectionLost:
        return ConnectionFailure::ConnectionLost;
    case Pop3Error::TlsFailed:
    case Pop3Error::ClearTextRefused:
        return ConnectionFailure::Insecure;
    case Pop3Error::None:
    case Pop3Error::NotConnected:
    case Pop3Error::Cancelled:
        break;
    }
    // Errors with no kind of their own (None, NotConnected, Cancelled) count as a lost connection
    // once connected, and as Other before that.
    return connected ? ConnectionFailure::ConnectionLost : ConnectionFailure::Other;
}
