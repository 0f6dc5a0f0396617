/*
 * Turns an FtpFailure into a short phrase in the user's language, choosing the Portuguese or
 * English text through Pick. Each named cause has a fixed phrase. SizeMismatch fills in the two
 * byte counts, and LocalFile appends the stored detail. Other falls back to the detail, or to a
 * generic unknown-error phrase when there is no detail.
 */
#include "FtpFailure.h"

#include "Language.h"

QString FtpFailureText(const FtpFailure& failure, Language l) {
    using Cause = FtpFailure::Cause;
    switch (failure.cause) {
    // No failure gives an empty string, so a caller can tell failure from success with isEmpty.
    case Cause::None:
        return {};
    case Cause::HostNotFound:
        return Pick(l, "nome do servidor não encontrado", "server name not found");
    case Cause::Refused:
        return Pick(l, "conexão recusada", "connection refused");
    case Cause::Unreachable:
        return Pick(l, "servidor inalcançável", "server unreachable");
    case Cause::TimedOut:
        return Pick(l, "o servidor não respondeu a tempo", "the server did not answer in time");
    case Cause::TooSlow:
        return Pick(l, "o servidor enviou os dados devagar demais",
                    "the server sent the data too slowly");
    case Cause::LoginRefused:
        return Pick(l, "usuário ou senha recusados pelo servidor",
                    "user name or password refused by the server");
    case Cause::NotFound:
        return Pick(l, "arquivo ou pasta não encontrado no servidor",
                    "file or folder not found on the server");
    case Cause::ServerRefused:
        return Pick(l, "o servidor recusou a transferência", "the server refused the transfer");
    case Cause::NotFtp:
        return Pick(l, "o servidor não responde como um servidor FTP",
                    "the server does not answer as an FTP server");
    case Cause::DataConnection:
        return Pick(l, "não foi possível abrir a conexão de dados",
                    "the data connection could not be opened");
    case Cause::Insecure:
        return Pick(l, "não foi possível abrir uma conexão segura",
                    "no secure connection could be opened");
    case Cause::Certificate:
        return Pick(l, "o certificado do servidor foi recusado",
                    "the server's certificate was refused");
    case Cause::Broken:
        return Pick(l, "a transferência foi interrompida", "the transfer was broken off");
    case Cause::NotConfirmed:
        return Pick(l, "o servidor não confirmou a transferência",
                    "the server did not confirm the transfer");
    case Cause::SizeMismatch:
        // The announced and received counts fill %1 and %2 in that order: with announced 120 and
        // received 80, the English text reads "the server announced 120 bytes and sent 80; the
        // previous file was kept".
        return Pick(l, "o servidor anunciou %1 bytes e enviou %2; o arquivo anterior foi mantido",
                    "the server announced %1 bytes and sent %2; the previous file was kept")
            .arg(failure.announced)
            .arg(failure.received);
    case Cause::TooLarge:
        return Pick(l, "arquivo maior que 10 MiB", "file over 10 MiB");
    case Cause::LocalFile:
        // The detail, such as the error string of the local file, follows the prefix directly.
        return Pick(l, "arquivo local: ", "local file: ") + failure.detail;
    case Cause::Other:
        break;
    }
    // Other reaches this line after the switch, and the detail is shown as it stands; an empty
    // detail becomes the unknown-error phrase.
    return failure.detail.isEmpty() ? Pick(l, "erro desconhecido", "unknown error")
                                    : failure.detail;
}
