/*
 * Sorts a relay number into a kind by checks in a fixed order: the two relay codes, the relay's
 * failure range, 10000 and above as socket errors, and other positive numbers as SMTP replies.
 * Anything else is Unknown.
 */
#include "SendResult.h"

#include "SmtpRelayServer.h"

namespace {

// The Windows Sockets error numbers (WinsockErrors.h) start here; SMTP reply codes are below.
constexpr int kFirstSocketError = 10000;

} // namespace

SendResult SendResultOf(int relayCode) {
    using Kind = SendResult::Kind;
    if (relayCode == RelayResult::Delivered)
        return {Kind::Delivered, relayCode};
    if (relayCode == RelayResult::Unconfirmed)
        return {Kind::Unconfirmed, relayCode};
    if (relayCode <= RelayResult::NoMailHost && relayCode >= RelayResult::NoDnsAnswer)
        return {Kind::RelayFailure, relayCode};
    if (relayCode >= kFirstSocketError)
        return {Kind::SocketError, relayCode};
    if (relayCode > 0)
        return {Kind::SmtpReply, relayCode};
    return {Kind::Unknown, relayCode};
}
