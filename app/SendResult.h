// One recipient's result in the send window. The relay reports a single number per recipient
// that may be one of its own codes (`RelayResult`), the reply code of the SMTP server that
// refused the message or the number of a socket error; `SendResultOf` tells them apart once,
// where the relay's event arrives, and the window and its texts go by the kind.
#pragma once

struct SendResult {
    enum class Kind {
        Delivered,    // the server took the message; code RelayResult::Delivered
        Unconfirmed,  // lost after the whole message went: it may have been taken; code
                      // RelayResult::Unconfirmed
        RelayFailure, // the relay's own failure: code RelayResult::NoMailHost .. NoDnsAnswer
        SmtpReply,    // the server refused: code is its reply code
        SocketError,  // the connection failed: code is the Windows Sockets error number
        Unknown,      // a number the relay does not publish
    };
    Kind kind = Kind::Unknown;
    int code = 0;

    bool delivered() const { return kind == Kind::Delivered; }
    bool operator==(const SendResult&) const = default;
};

// The result of the number the relay reported for a recipient (`OnEMailProcessed`).
SendResult SendResultOf(int relayCode);
