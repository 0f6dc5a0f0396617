#include "MailCheckTexts.h"
#include "Language.h"

#include <QStringList>

#include <algorithm>

namespace MailCheckTexts {

QString title() {
    return QStringLiteral("Qor");
}

QString connecting(Language lang, const QString& where) {
    return pick(lang, "Aguarde...conectando:", "Wait...connecting:") + where;
}

QString messagesWaiting(Language lang, int count, const QString& address) {
    return pick(lang, "Você tem ", "You have ") + FormatCount(lang, count) +
           pick(lang, " mensagens no email: ", " messages in email: ") + address;
}

QString messagesRead(Language lang, int count) {
    return pick(lang, "Mens: ", "Mess: ") + FormatCount(lang, count);
}

QString kilobytesRead(Language lang, qint64 kb) {
    return FormatCount(lang, kb) + QStringLiteral(" Kb");
}

QString filtering(Language lang) {
    return pick(lang, "Filtrando mensagems...", "Checking Filters messages...");
}

QString finished(Language lang) {
    return pick(lang, "Término da leitura dos cabeçalhos.", "Finished.");
}

QString noMessages(Language lang) {
    return pick(lang, "Nenhuma mensagem nas contas selecionadas",
                "No messages in selected account");
}

QString noAccounts(Language lang) {
    return pick(lang, "Você precisa informar as contas do correio",
                "Please, setup your mail account information.");
}

QString readFailed(Language lang, const QString& account, const QString& reason) {
    return pick(lang, "Erro na leitura das mensagens da conta ",
                "Error while reading the messages of account ") +
           account + QStringLiteral(": ") + reason;
}

QString badCredentials(Language lang, const QString& account) {
    return pick(lang, "A identificação ou a senha da conta ",
                "The user ID or the password of account ") +
           account + pick(lang, " contém caracteres inválidos.", " holds invalid characters.");
}

QString busy(Language lang) {
    return pick(lang,
                "Conexão está ativada no momento. Tente após o recebimento de todas as mensagens",
                "Connection is busy. Try after received all messages.");
}

QString confirmDeletion(Language lang) {
    return pick(lang, "Deseja excluir todas as mensagens marcadas?",
                "Are you sure to delete all selected messages?");
}

QString deletionSummary(Language lang, int count, double kb) {
    return pick(lang, "Excluídas %1 mensagens com %2 Kb", "Message %1 deleted with %2 Kb")
        .arg(FormatCount(lang, count), FormatDecimal(lang, kb, 2));
}

QString deleteRefused(Language lang) {
    return pick(lang, "Não foi possível excluir a mensagem. Problema na conexão",
                "Cannot delete a message. Connection failed");
}

QString nothingDeleted(Language lang, const QString& account) {
    return pick(lang, "A conexão caiu antes do fim: nenhuma mensagem da conta ",
                "The connection broke before the end: no message of account ") +
           account + pick(lang, " foi excluída.", " was deleted.");
}

QString messagesGone(Language lang, const QString& account, int count) {
    return pick(lang, "Mensagens que já não estão no servidor da conta ",
                "Messages no longer on the server of account ") +
           account + QStringLiteral(": ") + FormatCount(lang, count);
}

QString readingBody(Language lang) {
    return pick(lang, "Lendo corpo da mensagem selecionada. Aguarde",
                "Reading selected message body. Wait");
}

QString bodyReadFailed(Language lang) {
    return pick(lang, "Problema na leitura da mensagem.", "Message corrupted or invalid.");
}

QString bodyGone(Language lang) {
    return pick(lang, "A mensagem já não está no servidor.",
                "The message is no longer on the server.");
}

QString passwordHasBadCharacters(Language lang) {
    return pick(lang, "A identificação ou a senha contém caracteres inválidos.",
                "The user ID or the password holds invalid characters.");
}

QString tlsFailed(Language lang, const QString& account, Pop3TlsProblem problem) {
    QString why;
    switch (problem) {
    case Pop3TlsProblem::Refused:
        why = pick(lang, "o servidor recusou iniciar o TLS", "the server refused to start TLS");
        break;
    case Pop3TlsProblem::Untrusted:
        why = pick(lang, "o certificado do servidor não é de uma autoridade confiável",
                   "the server's certificate is not from a trusted authority");
        break;
    case Pop3TlsProblem::Expired:
        why =
            pick(lang, "o certificado do servidor expirou", "the server's certificate has expired");
        break;
    case Pop3TlsProblem::NotYetValid:
        why = pick(lang, "o certificado do servidor ainda não é válido",
                   "the server's certificate is not valid yet");
        break;
    case Pop3TlsProblem::WrongName:
        why = pick(lang, "o certificado do servidor não corresponde ao nome do servidor",
                   "the server's certificate does not match the server's name");
        break;
    case Pop3TlsProblem::None:
    case Pop3TlsProblem::Handshake:
        why = pick(lang, "a negociação TLS falhou", "the TLS negotiation failed");
        break;
    }
    return pick(lang, "Não foi possível abrir uma conexão segura com o servidor da conta ",
                "No secure connection could be opened with the server of account ") +
           account + QStringLiteral(": ") + why +
           pick(lang, ". A senha não foi enviada.", ". The password was not sent.");
}

QString passwordInClear(Language lang, const QString& account, const QString& server) {
    return pick(lang, "O servidor ", "The server ") + server +
           pick(lang, " da conta ", " of account ") + account +
           pick(lang, " não oferece criptografia (TLS): a senha vai pela rede sem proteção.",
                " offers no encryption (TLS): the password travels over the network in clear.");
}

QString badServerPort(Language lang) {
    return pick(lang, "A porta do servidor POP deve ser um número de 1 a 65535 (servidor:porta).",
                "The POP server's port must be a number from 1 to 65535 (server:port).");
}

QString badServerName(Language lang) {
    return pick(lang, "O nome do servidor POP não é válido.",
                "The POP server's name is not valid.");
}

QString quitRefused(Language lang, const QString& account, const QString& serverText) {
    QString text = pick(lang, "O servidor da conta ", "The server of account ") + account +
                   pick(lang, " recusou concluir a exclusão: nenhuma mensagem foi excluída.",
                        " refused to complete the deletion: no message was deleted.");
    if (!serverText.isEmpty())
        text += QStringLiteral(" (") + serverText + u')';
    return text;
}

QString messagesUnlisted(Language lang, const QString& account, const QList<int>& numbers) {
    // A hostile server may name a million; the first few say enough.
    constexpr qsizetype kShown = 10;
    QStringList shown;
    for (qsizetype i = 0; i < std::min(numbers.size(), kShown); ++i)
        shown << QString::number(numbers.at(i));
    if (numbers.size() > kShown)
        shown << QStringLiteral("…");
    return pick(lang, "O servidor da conta ", "The server of account ") + account +
           pick(lang, " deu um tamanho ilegível para ", " gave an unreadable size for ") +
           FormatCount(lang, numbers.size()) +
           pick(lang, " mensagem(ns), que não foram lidas: nº ",
                " message(s), which were not read: no. ") +
           shown.join(QStringLiteral(", "));
}

QString failureReason(Language lang, ConnectionFailure failure) {
    switch (failure) {
    case ConnectionFailure::Refused:
        return pick(lang, "conexão recusada", "connection refused");
    case ConnectionFailure::Unreachable:
        return pick(lang, "servidor inalcançável", "server unreachable");
    case ConnectionFailure::NameNotFound:
        return pick(lang, "nome do servidor não encontrado", "server name not found");
    case ConnectionFailure::TimedOut:
        return pick(lang, "o servidor não respondeu a tempo", "the server did not answer in time");
    case ConnectionFailure::WrongPassword:
        return pick(lang, "identificação ou senha recusada", "user ID or password refused");
    case ConnectionFailure::BadCharacters:
        return pick(lang, "a identificação ou a senha contém caracteres inválidos",
                    "the user ID or the password holds invalid characters");
    case ConnectionFailure::NoPassword:
        return pick(lang, "a senha não foi informada", "no password was given");
    case ConnectionFailure::ConnectionLost:
        return pick(lang, "a conexão caiu", "the connection was lost");
    case ConnectionFailure::NotPop3:
        return pick(lang, "o servidor não responde como um servidor POP3",
                    "the server does not answer as a POP3 server");
    case ConnectionFailure::ServerRefused:
        return pick(lang, "o servidor recusou o pedido", "the server refused the request");
    case ConnectionFailure::TooLarge:
        return pick(lang, "a resposta do servidor excede o limite",
                    "the server's reply exceeds the limit");
    case ConnectionFailure::MessageGone:
        return pick(lang, "a mensagem já não está no servidor",
                    "the message is no longer on the server");
    case ConnectionFailure::Insecure:
        return pick(lang, "não foi possível abrir uma conexão segura",
                    "no secure connection could be opened");
    case ConnectionFailure::Other:
        break;
    }
    return pick(lang, "não foi possível conectar", "could not connect");
}

QString connectionFailed(Language lang, const QString& account, ConnectionFailure failure) {
    return pick(lang, "Falha na conexão com a conta ", "Connection failed for account ") + account +
           QStringLiteral(": ") + failureReason(lang, failure) + u'.';
}

QString readStopped(Language lang, const QString& account, ConnectionFailure failure) {
    return pick(lang, "Leitura interrompida na conta ", "Reading stopped at account ") + account +
           QStringLiteral(" (") + failureReason(lang, failure) + QStringLiteral(").");
}

QString passwordNotGiven(Language lang, const QString& account) {
    return pick(lang, "Conta ", "Account ") + account +
           pick(lang, " não verificada: ", " not checked: ") +
           failureReason(lang, ConnectionFailure::NoPassword) + u'.';
}

QString messagesReadOf(Language lang, int read, int waiting) {
    return FormatCount(lang, read) + pick(lang, " de ", " of ") + FormatCount(lang, waiting) +
           pick(lang, " mensagens lidas.", " messages read.");
}

QString checkCancelled(Language lang, int read, int waiting) {
    return pick(lang, "Leitura cancelada: ", "Reading cancelled: ") +
           messagesReadOf(lang, read, waiting);
}

QString checkInterrupted(Language lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting) {
    return pick(lang, "Leitura interrompida na conta ", "Reading stopped at account ") + account +
           QStringLiteral(" (") + failureReason(lang, failure) + QStringLiteral("): ") +
           messagesReadOf(lang, read, waiting);
}

QString deletionCancelled(Language lang, int count, double kb) {
    return pick(lang, "Exclusão cancelada. ", "Deletion cancelled. ") +
           deletionSummary(lang, count, kb);
}

bool HasLineBreakOrNul(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

} // namespace MailCheckTexts
