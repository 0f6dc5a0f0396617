#include "MailCheckTexts.h"

#include <QLocale>

namespace MailCheckTexts {

namespace {

QString pick(int lang, const char* portuguese, const char* english) {
    return QString::fromUtf8(lang == 0 ? portuguese : english);
}

} // namespace

QString title() {
    return QStringLiteral("Qor");
}

QString connecting(int lang, const QString& where) {
    return pick(lang, "Aguarde...conectando:", "Wait...connecting:") + where;
}

QString messagesWaiting(int lang, int count, const QString& address) {
    return pick(lang, "Você tem ", "You have ") + QString::number(count) +
           pick(lang, " mensagens no email: ", " messages in email: ") + address;
}

QString messagesRead(int lang, int count) {
    return pick(lang, "Mens: ", "Mess: ") + QString::number(count);
}

QString kilobytesRead(qint64 kb) {
    return QString::number(kb) + QStringLiteral(" Kb");
}

QString filtering(int lang) {
    return pick(lang, "Filtrando mensagems...", "Checking Filters messages...");
}

QString finished(int lang) {
    return pick(lang, "Término da leitura dos cabeçalhos.", "Finished.");
}

QString noMessages(int lang) {
    return pick(lang, "Nenhuma mensagem nas contas selecionadas",
                "No messages in selected account");
}

QString loginFailed(int lang) {
    return pick(lang, "Identificação/Senha inválido ou problema na conexão.",
                "UserID/Password invalid or connection failed");
}

QString noAccounts(int lang) {
    return pick(lang, "Você precisa informar as contas do correio",
                "Please, setup your mail account information.");
}

QString readFailed(int lang, const QString& account, const QString& reason) {
    return pick(lang, "Erro na leitura das mensagens da conta ",
                "Error while reading the messages of account ") +
           account + QStringLiteral(": ") + reason;
}

QString badCredentials(int lang, const QString& account) {
    return pick(lang, "A identificação ou a senha da conta ",
                "The user ID or the password of account ") +
           account + pick(lang, " contém caracteres inválidos.", " holds invalid characters.");
}

QString busy(int lang) {
    return pick(lang,
                "Conexão está ativada no momento. Tente após o recebimento de todas as mensagens",
                "Connection is busy. Try after received all messages.");
}

QString confirmDeletion(int lang) {
    return pick(lang, "Deseja excluir todas as mensagens marcadas?",
                "Are you sure to delete all selected messages?");
}

QString deletionSummary(int lang, int count, double kb) {
    // Grouped thousands even where the locale leaves them out by default (the C locale).
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString k = locale.toString(kb, 'f', 2);
    if (lang == 0)
        return QStringLiteral("Excluídas %1 mensagens com %2 Kb").arg(count).arg(k);
    return QStringLiteral("Message %1 deleted with %2 Kb").arg(count).arg(k);
}

QString deleteRefused(int lang) {
    return pick(lang, "Não foi possível excluir a mensagem. Problema na conexão",
                "Cannot delete a message. Connection failed");
}

QString nothingDeleted(int lang, const QString& account) {
    return pick(lang, "A conexão caiu antes do fim: nenhuma mensagem da conta ",
                "The connection broke before the end: no message of account ") +
           account + pick(lang, " foi excluída.", " was deleted.");
}

QString messagesGone(int lang, const QString& account, int count) {
    return pick(lang, "Mensagens que já não estão no servidor da conta ",
                "Messages no longer on the server of account ") +
           account + QStringLiteral(": ") + QString::number(count);
}

QString readingBody(int lang) {
    return pick(lang, "Lendo corpo da mensagem selecionada. Aguarde",
                "Reading selected message body. Wait");
}

QString bodyReadFailed(int lang) {
    return pick(lang, "Problema na leitura da mensagem.", "Message corrupted or invalid.");
}

QString bodyGone(int lang) {
    return pick(lang, "A mensagem já não está no servidor.",
                "The message is no longer on the server.");
}

QString passwordHasBadCharacters(int lang) {
    return pick(lang, "A identificação ou a senha contém caracteres inválidos.",
                "The user ID or the password holds invalid characters.");
}

QString failureReason(int lang, ConnectionFailure failure) {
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
    case ConnectionFailure::Other:
        break;
    }
    return pick(lang, "não foi possível conectar", "could not connect");
}

QString connectionFailed(int lang, const QString& account, ConnectionFailure failure) {
    return pick(lang, "Falha na conexão com a conta ", "Connection failed for account ") + account +
           QStringLiteral(": ") + failureReason(lang, failure) + u'.';
}

QString passwordNotGiven(int lang, const QString& account) {
    return pick(lang, "Conta ", "Account ") + account +
           pick(lang, " não verificada: ", " not checked: ") +
           failureReason(lang, ConnectionFailure::NoPassword) + u'.';
}

QString messagesReadOf(int lang, int read, int waiting) {
    return QString::number(read) + pick(lang, " de ", " of ") + QString::number(waiting) +
           pick(lang, " mensagens lidas.", " messages read.");
}

QString checkCancelled(int lang, int read, int waiting) {
    return pick(lang, "Leitura cancelada: ", "Reading cancelled: ") +
           messagesReadOf(lang, read, waiting);
}

QString checkInterrupted(int lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting) {
    return pick(lang, "Leitura interrompida na conta ", "Reading stopped at account ") + account +
           QStringLiteral(" (") + failureReason(lang, failure) + QStringLiteral("): ") +
           messagesReadOf(lang, read, waiting);
}

QString deletionCancelled(int lang, int count, double kb) {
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
