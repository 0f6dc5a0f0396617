// Why an FTP transfer of the list exchange or the virus update failed, and how the user is told
// in their language. The usual causes have words of their own; anything else is told in the
// library's or the system's words for the call that failed.
#pragma once

#include "Language.h"

#include <QString>

struct FtpFailure {
    enum class Cause {
        None,
        HostNotFound,   // the server's name has no address
        Refused,        // nothing listens at the server's address and port
        Unreachable,    // no route to the server's network
        TimedOut,       // the server stayed silent, or the transfer ran past its time
        TooSlow,        // the data came slower than the slowest pace allowed
        LoginRefused,   // the server refused the user name or the password
        NotFound,       // the file or its folder is not on the server
        ServerRefused,  // the server refused the transfer itself
        NotFtp,         // the server does not answer as an FTP server
        DataConnection, // the data connection could not be opened
        Insecure,       // the secure connection (TLS) could not be made
        Certificate,    // the server's certificate was refused
        Broken,         // the transfer broke off before its end
        NotConfirmed,   // the data went whole, but the server never confirmed the transfer
        SizeMismatch,   // the server announced one size and sent another
        TooLarge,       // the file is larger than a download may be
        LocalFile,      // the local file could not be read or written (detail: why)
        Other,          // anything else (detail: the library's words)
    };

    FtpFailure() = default;
    FtpFailure(Cause c, QString details = {}) : cause(c), detail(std::move(details)) {}

    Cause cause = Cause::None;
    QString detail;
    // For SizeMismatch: the size the server announced and the bytes that came.
    qint64 announced = -1;
    qint64 received = -1;
};

// The cause in the language, without a final full stop.
QString FtpFailureText(const FtpFailure& failure, Language language);
