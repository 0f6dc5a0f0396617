#include "SendResultTexts.h"

#include "Language.h"

QString SendResultText(int code, Language language) {
    const Language l = language;
    switch (code) {
    case 0:
        return Pick(l, u"Enviada", u"Delivered");
    case -9:
        return Pick(l, u"Falha: Servidor DNS não responde", u"Failed: DNS Server not responding");
    case -8:
        return Pick(l, u"Falha: Cancelado pelo usuário", u"Failed: Aborted by user");
    case -7:
    case -6:
    case -5:
    case -4:
    case -3:
        return Pick(l, u"Falha: Problema no envio dos dados",
                    u"Failed: Could not perform the DATA command");
    case -2:
        return Pick(l, u"Falha: Tempo esgotado - SMTP não responde",
                    u"Failed: Time Out - Recipient's SMTP Server didn't respond");
    case -1:
        return Pick(l, u"Falha: DNS inválido", u"Failed: Invalid DNS");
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
        break;
    }
    if (code > 0)
        return Pick(l, u"Falha: Erro do servidor SMTP  %1",
                    u"Failed: Recipient's  SMTP server returned error %1")
            .arg(code);
    return Pick(l, u"Falha: Erro %1", u"Failed: Error %1").arg(code);
}

QString InvalidAddressText(Language language) {
    return Pick(language, u"Falha: Email inválido", u"Failed: Invalid email addrees");
}

QString SendingText(Language language) {
    return Pick(language, u"Enviando... (aguarde)", u"Sending... (Wait)");
}
