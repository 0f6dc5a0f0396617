/*
 * Builds the send window's texts in Portuguese or English through Pick. SendResultText passes the
 * result to one helper per kind, and each gives a fixed text or a numbered fallback. The other
 * public functions give the invalid-address and sending texts and translate the relay's refusal
 * texts.
 */
#include "SendResultTexts.h"

#include "Language.h"
#include "SmtpRelayServer.h"
#include "WinsockErrors.h"

namespace {

// The relay's own failures.
QString RelayFailureText(int code, Language l) {
    // Several command failures share one text; an unlisted relay code shows as "Error" with its
    // number.
    switch (code) {
    case RelayResult::NoDnsAnswer:
        return Pick(l, u"Falha: Servidor DNS não responde", u"Failed: DNS Server not responding");
    case RelayResult::Aborted:
        return Pick(l, u"Falha: Cancelado pelo usuário", u"Failed: Aborted by user");
    case RelayResult::DataFailed:
    case RelayResult::QuitFailed:
    case RelayResult::MailFromFailed:
    case RelayResult::RcptFailed:
    case RelayResult::OpenFailed:
        return Pick(l, u"Falha: Problema no envio dos dados",
                    u"Failed: Could not perform the DATA command");
    case RelayResult::SmtpTimeout:
        return Pick(l, u"Falha: Tempo esgotado - SMTP não responde",
                    u"Failed: Time Out - Recipient's SMTP Server didn't respond");
    case RelayResult::NoMailHost:
        return Pick(l, u"Falha: DNS inválido", u"Failed: Invalid DNS");
    default:
        return Pick(l, u"Falha: Erro %1", u"Failed: Error %1").arg(code);
    }
}

// A failure the server or the connection reported, by its number.
QString ServerErrorText(int code, Language l) {
    // SMTP reply codes and socket numbers without a text of their own end here, shown with their
    // number.
    return Pick(l, u"Falha: Erro do servidor SMTP  %1",
                u"Failed: Recipient's  SMTP server returned error %1")
        .arg(code);
}

QString SmtpReplyText(int code, Language l) {
    // 501 shows the same text as an address that was never handed to the relay.
    switch (code) {
    case 501:
        return InvalidAddressText(l);
    case 550:
        return Pick(l, u"Falha: Caixa do correio não disponível", u"Failed: Mailbox unavailable");
    case 551:
        return Pick(l, u"Falha: Usuário em rede", u"Failed: User not local");
    case 552:
        return Pick(l, u"Falha: Memória alocada excedeu ao limite",
                    u"Failed: Exceeded storage allocation");
    case 554:
        return Pick(l, u"Falha: Comunicação com o servidor falhou", u"Failed: Transaction failed");
    default:
        return ServerErrorText(code, l);
    }
}

QString SocketErrorText(int code, Language l) {
    if (code == Winsock::Interrupted) // the server closed the connection before its reply
        return Pick(l, u"Falha: O servidor SMTP fechou a conexão",
                    u"Failed: Recipient's SMTP server closed the connection");
    return ServerErrorText(code, l);
}

} // namespace

QString SendResultText(SendResult result, Language language) {
    const Language l = language;
    switch (result.kind) {
    case SendResult::Kind::Delivered:
        return Pick(l, u"Enviada", u"Delivered");
    case SendResult::Kind::Unconfirmed:
        return Pick(l,
                    u"Sem confirmação: a conexão caiu depois do envio; a mensagem pode ter sido "
                    u"entregue",
                    u"Unconfirmed: the connection dropped after the message was sent; it may have "
                    u"been delivered");
    case SendResult::Kind::RelayFailure:
        return RelayFailureText(result.code, l);
    case SendResult::Kind::SmtpReply:
        return SmtpReplyText(result.code, l);
    case SendResult::Kind::SocketError:
        return SocketErrorText(result.code, l);
    // Listed so that every kind has a case; it falls through to the numbered text below, as a kind
    // value outside the enum would too.
    case SendResult::Kind::Unknown:
        break;
    }
    return Pick(l, u"Falha: Erro %1", u"Failed: Error %1").arg(result.code);
}

QString InvalidAddressText(Language language) {
    return Pick(language, u"Falha: Email inválido", u"Failed: Invalid email addrees");
}

QString SendingText(Language language) {
    return Pick(language, u"Enviando... (aguarde)", u"Sending... (Wait)");
}

QString RelayRefusalText(const QString& relayText, Language language) {
    const Language l = language;
    // The relay's texts are matched whole and case-sensitively; any other text falls to the last
    // line with the relay's text appended.
    if (relayText == u"No DNS SERVER Available")
        return Pick(l, u"Nenhum servidor DNS disponível: informe o número IP do servidor DNS",
                    u"No DNS SERVER Available: enter the IP address of the DNS server");
    if (relayText == u"Component is busy")
        return Pick(l, u"O envio anterior ainda não terminou", u"Component is busy");
    if (relayText == u"FROM property is empty")
        return Pick(l, u"Falta o remetente da mensagem", u"FROM property is empty");
    // The prefix includes its trailing space, so mid() leaves only the file name: "File not found
    // a.txt" gives "a.txt".
    static const QString fileNotFound = QStringLiteral("File not found ");
    if (relayText.startsWith(fileNotFound))
        return Pick(l, u"Arquivo não encontrado: %1", u"File not found: %1")
            .arg(relayText.mid(fileNotFound.size()));
    return Pick(l, u"Falha ao iniciar o envio: %1", u"Could not start sending: %1").arg(relayText);
}
