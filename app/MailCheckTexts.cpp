/*
 * Builds every text that the mail check, the deletion, the account form and the password prompt
 * show, each chosen in Portuguese or English through Pick on the Language passed in, with counts
 * and decimals formatted by FormatCount and FormatDecimal for that language. Longer texts are
 * built from shorter ones: FailureReason feeds ConnectionFailed, ReadStopped, PasswordNotGiven and
 * CheckInterrupted, MessagesReadOf feeds CheckCancelled and CheckInterrupted, and DeletionSummary
 * feeds DeletionCancelled. No function keeps state, so a caller can rebuild any text after a
 * language switch by calling it again with the new Language. HasLineBreakOrNul is a plain
 * character test and builds no text.
 */
#include "MailCheckTexts.h"
#include "Language.h"

#include <QStringList>

#include <algorithm>

namespace MailCheckTexts {

// The title is the same in both languages, so it takes no Language.
QString Title() {
    return QStringLiteral("Qor");
}

QString Connecting(Language lang, const QString& where) {
    return Pick(lang, "Aguarde...conectando:", "Wait...connecting:") + where;
}

// The count is formatted for the language and the address is appended as given; for example, count
// 3 in English gives "You have 3 messages in email: " followed by the address.
QString MessagesWaiting(Language lang, int count, const QString& address) {
    return Pick(lang, "Você tem ", "You have ") + FormatCount(lang, count) +
           Pick(lang, " mensagens no email: ", " messages in email: ") + address;
}

QString MessagesRead(Language lang, int count) {
    return Pick(lang, "Mens: ", "Mess: ") + FormatCount(lang, count);
}

// The value is expected to be in kilobytes already, since nothing here divides it; 0 gives "0 Kb".
QString KilobytesRead(Language lang, qint64 kb) {
    return FormatCount(lang, kb) + QStringLiteral(" Kb");
}

QString Filtering(Language lang) {
    return Pick(lang, "Filtrando mensagems...", "Checking Filters messages...");
}

QString Finished(Language lang) {
    return Pick(lang, "Término da leitura dos cabeçalhos.", "Finished.");
}

QString NoMessages(Language lang) {
    return Pick(lang, "Nenhuma mensagem nas contas selecionadas",
                "No messages in selected account");
}

QString NoAccounts(Language lang) {
    return Pick(lang, "Você precisa informar as contas do correio",
                "Please, setup your mail account information.");
}

QString ReadFailed(Language lang, const QString& account, const QString& reason) {
    return Pick(lang, "Erro na leitura das mensagens da conta ",
                "Error while reading the messages of account ") +
           account + QStringLiteral(": ") + reason;
}

QString BadCredentials(Language lang, const QString& account) {
    return Pick(lang, "A identificação ou a senha da conta ",
                "The user ID or the password of account ") +
           account + Pick(lang, " contém caracteres inválidos.", " holds invalid characters.");
}

QString Busy(Language lang) {
    return Pick(lang,
                "Conexão está ativada no momento. Tente após o recebimento de todas as mensagens",
                "Connection is busy. Try after received all messages.");
}

QString ConfirmDeletion(Language lang) {
    return Pick(lang, "Deseja excluir todas as mensagens marcadas?",
                "Are you sure to delete all selected messages?");
}

QString DeletionSummary(Language lang, int count, double kb) {
    return Pick(lang, "Excluídas %1 mensagens com %2 Kb", "Message %1 deleted with %2 Kb")
        .arg(FormatCount(lang, count), FormatDecimal(lang, kb, 2));
}

QString DeleteRefused(Language lang) {
    return Pick(lang, "Não foi possível excluir a mensagem. Problema na conexão",
                "Cannot delete a message. Connection failed");
}

QString NothingDeleted(Language lang, const QString& account) {
    return Pick(lang, "A conexão caiu antes do fim: nenhuma mensagem da conta ",
                "The connection broke before the end: no message of account ") +
           account + Pick(lang, " foi excluída.", " was deleted.");
}

QString MessagesGone(Language lang, const QString& account, int count) {
    return Pick(lang, "Mensagens que já não estão no servidor da conta ",
                "Messages no longer on the server of account ") +
           account + QStringLiteral(": ") + FormatCount(lang, count);
}

QString ReadingBody(Language lang) {
    return Pick(lang, "Lendo corpo da mensagem selecionada. Aguarde",
                "Reading selected message body. Wait");
}

QString BodyReadFailed(Language lang) {
    return Pick(lang, "Problema na leitura da mensagem.", "Message corrupted or invalid.");
}

QString BodyGone(Language lang) {
    return Pick(lang, "A mensagem já não está no servidor.",
                "The message is no longer on the server.");
}

QString PasswordHasBadCharacters(Language lang) {
    return Pick(lang, "A identificação ou a senha contém caracteres inválidos.",
                "The user ID or the password holds invalid characters.");
}

// Each known problem maps to its own reason, and None and Handshake share the generic negotiation
// text. The reason is then placed between the account and the note that the password was not sent.
QString TlsFailed(Language lang, const QString& account, Pop3TlsProblem problem) {
    QString why;
    switch (problem) {
    case Pop3TlsProblem::Refused:
        why = Pick(lang, "o servidor recusou iniciar o TLS", "the server refused to start TLS");
        break;
    case Pop3TlsProblem::Untrusted:
        why = Pick(lang, "o certificado do servidor não é de uma autoridade confiável",
                   "the server's certificate is not from a trusted authority");
        break;
    case Pop3TlsProblem::Expired:
        why =
            Pick(lang, "o certificado do servidor expirou", "the server's certificate has expired");
        break;
    case Pop3TlsProblem::NotYetValid:
        why = Pick(lang, "o certificado do servidor ainda não é válido",
                   "the server's certificate is not valid yet");
        break;
    case Pop3TlsProblem::WrongName:
        why = Pick(lang, "o certificado do servidor não corresponde ao nome do servidor",
                   "the server's certificate does not match the server's name");
        break;
    case Pop3TlsProblem::None:
    case Pop3TlsProblem::Handshake:
        why = Pick(lang, "a negociação TLS falhou", "the TLS negotiation failed");
        break;
    }
    // The finished text reads as prefix, account, ": ", reason, then the closing sentence about
    // the password.
    return Pick(lang, "Não foi possível abrir uma conexão segura com o servidor da conta ",
                "No secure connection could be opened with the server of account ") +
           account + QStringLiteral(": ") + why +
           Pick(lang, ". A senha não foi enviada.", ". The password was not sent.");
}

QString PasswordInClear(Language lang, const QString& account, const QString& server) {
    return Pick(lang, "O servidor ", "The server ") + server +
           Pick(lang, " da conta ", " of account ") + account +
           Pick(lang, " não oferece criptografia (TLS): a senha vai pela rede sem proteção.",
                " offers no encryption (TLS): the password travels over the network in clear.");
}

QString BadServerPort(Language lang) {
    return Pick(lang, "A porta do servidor POP deve ser um número de 1 a 65535 (servidor:porta).",
                "The POP server's port must be a number from 1 to 65535 (server:port).");
}

QString BadServerName(Language lang) {
    return Pick(lang, "O nome do servidor POP não é válido.",
                "The POP server's name is not valid.");
}

// The server's own reply is added in parentheses only when it is not empty. An empty serverText
// therefore ends the text at "no message was deleted."
QString QuitRefused(Language lang, const QString& account, const QString& serverText) {
    QString text = Pick(lang, "O servidor da conta ", "The server of account ") + account +
                   Pick(lang, " recusou concluir a exclusão: nenhuma mensagem foi excluída.",
                        " refused to complete the deletion: no message was deleted.");
    if (!serverText.isEmpty())
        text += QStringLiteral(" (") + serverText + u')';
    return text;
}

// For example, 12 numbers give the first 10 joined by ", " and then "…", while the count shown is
// still 12 because it comes from numbers.size(). An empty list gives 0 and nothing after "nº ".
QString MessagesUnlisted(Language lang, const QString& account, const QList<int>& numbers) {
    // A hostile server may name a million; the first few say enough.
    constexpr qsizetype kShown = 10;
    QStringList shown;
    // std::min keeps the loop inside the list when it holds fewer than kShown numbers.
    for (qsizetype i = 0; i < std::min(numbers.size(), kShown); ++i)
        shown << QString::number(numbers.at(i));
    if (numbers.size() > kShown)
        shown << QStringLiteral("…");
    return Pick(lang, "O servidor da conta ", "The server of account ") + account +
           Pick(lang, " deu um tamanho ilegível para ", " gave an unreadable size for ") +
           FormatCount(lang, numbers.size()) +
           Pick(lang, " mensagem(ns), que não foram lidas: nº ",
                " message(s), which were not read: no. ") +
           shown.join(QStringLiteral(", "));
}

// Other has no case text of its own and breaks out of the switch, as would any value not listed.
// The fallback after the switch means a reason is always returned.
QString FailureReason(Language lang, ConnectionFailure failure) {
    switch (failure) {
    case ConnectionFailure::Refused:
        return Pick(lang, "conexão recusada", "connection refused");
    case ConnectionFailure::Unreachable:
        return Pick(lang, "servidor inalcançável", "server unreachable");
    case ConnectionFailure::NameNotFound:
        return Pick(lang, "nome do servidor não encontrado", "server name not found");
    case ConnectionFailure::TimedOut:
        return Pick(lang, "o servidor não respondeu a tempo", "the server did not answer in time");
    case ConnectionFailure::WrongPassword:
        return Pick(lang, "identificação ou senha recusada", "user ID or password refused");
    case ConnectionFailure::BadCharacters:
        return Pick(lang, "a identificação ou a senha contém caracteres inválidos",
                    "the user ID or the password holds invalid characters");
    case ConnectionFailure::NoPassword:
        return Pick(lang, "a senha não foi informada", "no password was given");
    case ConnectionFailure::ConnectionLost:
        return Pick(lang, "a conexão caiu", "the connection was lost");
    case ConnectionFailure::NotPop3:
        return Pick(lang, "o servidor não responde como um servidor POP3",
                    "the server does not answer as a POP3 server");
    case ConnectionFailure::ServerRefused:
        return Pick(lang, "o servidor recusou o pedido", "the server refused the request");
    case ConnectionFailure::TooLarge:
        return Pick(lang, "a resposta do servidor excede o limite",
                    "the server's reply exceeds the limit");
    case ConnectionFailure::MessageGone:
        return Pick(lang, "a mensagem já não está no servidor",
                    "the message is no longer on the server");
    case ConnectionFailure::Insecure:
        return Pick(lang, "não foi possível abrir uma conexão segura",
                    "no secure connection could be opened");
    case ConnectionFailure::Other:
        break;
    }
    // This shared fallback is the text that the status bar and the boxes show for an unclassified
    // failure.
    return Pick(lang, "não foi possível conectar", "could not connect");
}

// The reason is lowercase so that it fits after the colon. For example, WrongPassword in English
// gives "Connection failed for account X: user ID or password refused."
QString ConnectionFailed(Language lang, const QString& account, ConnectionFailure failure) {
    return Pick(lang, "Falha na conexão com a conta ", "Connection failed for account ") + account +
           QStringLiteral(": ") + FailureReason(lang, failure) + u'.';
}

// Unlike ConnectionFailed, the reason here goes in parentheses, because the text tells of a read
// that had already begun.
QString ReadStopped(Language lang, const QString& account, ConnectionFailure failure) {
    return Pick(lang, "Leitura interrompida na conta ", "Reading stopped at account ") + account +
           QStringLiteral(" (") + FailureReason(lang, failure) + QStringLiteral(").");
}

// The NoPassword reason is reused so that the wording matches what FailureReason gives elsewhere
// for the same failure.
QString PasswordNotGiven(Language lang, const QString& account) {
    return Pick(lang, "Conta ", "Account ") + account +
           Pick(lang, " não verificada: ", " not checked: ") +
           FailureReason(lang, ConnectionFailure::NoPassword) + u'.';
}

// For example, read 3 and waiting 5 in English give "3 of 5 messages read."; read may be lower
// than waiting when a run stopped early.
QString MessagesReadOf(Language lang, int read, int waiting) {
    return FormatCount(lang, read) + Pick(lang, " de ", " of ") + FormatCount(lang, waiting) +
           Pick(lang, " mensagens lidas.", " messages read.");
}

// The cancelled-check text is only a prefix put in front of the same read tally.
QString CheckCancelled(Language lang, int read, int waiting) {
    return Pick(lang, "Leitura cancelada: ", "Reading cancelled: ") +
           MessagesReadOf(lang, read, waiting);
}

// For example, TimedOut with 3 of 5 read gives "Reading stopped at account X (the server did not
// answer in time): 3 of 5 messages read."
QString CheckInterrupted(Language lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting) {
    return Pick(lang, "Leitura interrompida na conta ", "Reading stopped at account ") + account +
           QStringLiteral(" (") + FailureReason(lang, failure) + QStringLiteral("): ") +
           MessagesReadOf(lang, read, waiting);
}

// The counts of what was already deleted follow the cancellation prefix, formatted as in
// DeletionSummary.
QString DeletionCancelled(Language lang, int count, double kb) {
    return Pick(lang, "Exclusão cancelada. ", "Deletion cancelled. ") +
           DeletionSummary(lang, count, kb);
}

// Each UTF-16 unit is tested and the scan stops at the first match; an empty text returns false.
// Only CR, LF and NUL are caught, so other control characters pass.
bool HasLineBreakOrNul(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

} // namespace MailCheckTexts
