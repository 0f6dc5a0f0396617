/*
 * Turns text that may come from a stranger into what a WHOIS lookup needs: the domain after an
 * address's "@", checked, bounded and put in ACE form; the reason a domain is refused; a bare
 * e-mail address; and the row of the country table whose server is asked. Each scan stops at the
 * first character that cannot belong to a domain or an address, so nothing after it reaches a
 * result.
 */
#include "DomainLookup.h"

#include "Language.h"

#include <QUrl>

namespace {

bool IsAsciiAddressChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'.' || u == u'-';
}

// International names may carry letters of any script before they are turned into ACE.
bool IsDomainChar(QChar c) {
    return IsAsciiAddressChar(c) || (c.unicode() > 0x7f && c.isLetterOrNumber());
}

// Returns the first entry equal to text apart from letter case. Empty text never matches, not even
// an empty entry.
qsizetype IndexIgnoringCase(const QStringList& list, const QString& text) {
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first "@" with text on both sides; -1 when there is none.
qsizetype DomainAt(QStringView address) {
    // Starting at 1 and stopping one before the end skips an "@" in the first or last place: "@b"
    // gives -1 and "a@b" gives 1.
    for (qsizetype i = 1; i + 1 < address.size(); ++i) {
        if (address[i] == u'@')
            return i;
    }
    return -1;
}

// A character that cannot stand in a domain and does not end an address either. NUL, a line
// break and a tab end an address as a blank does.
bool IsStrayControl(QChar c) {
    const char16_t u = c.unicode();
    const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
    return control && u != 0 && u != u'\t' && u != u'\r' && u != u'\n';
}

} // namespace

QString ExtractDomainForWhois(QStringView address) {
    const qsizetype at = DomainAt(address);
    if (at < 0)
        return {};
    QString domain;
    for (qsizetype i = at + 1; i < address.size(); ++i) {
        const QChar c = address[i];
        if (!IsDomainChar(c))
            break;
        domain += c;
        if (domain.size() > kMaxDomainLength)
            return {};
    }
    // Dots at either end are dropped, giving "Exemplo.COM". An empty inner label, as in "a..b",
    // refuses the domain.
    while (domain.startsWith(u'.'))
        domain.remove(0, 1);
    while (domain.endsWith(u'.'))
        domain.chop(1);
    if (domain.isEmpty() || domain.contains(QStringLiteral("..")))
        return {};
    // The ACE form can be longer than the Unicode one, so the bound is checked again. An empty
    // result means the name could not be converted.
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || ace.size() > kMaxDomainLength)
        return {};
    return QString::fromLatin1(ace).toLower();
}

WhoisDomainFault WhoisDomainFaultOf(QStringView address) {
    const qsizetype at = DomainAt(address);
    if (at < 0)
        return WhoisDomainFault::None;
    qsizetype end = at + 1;
    while (end < address.size() && IsDomainChar(address[end]))
        ++end;
    // Only the character that ended the run is judged. A stray control there is the fault, while
    // NUL, a tab or a line break simply end the address.
    if (end < address.size() && IsStrayControl(address[end]))
        return WhoisDomainFault::ControlCharacter;
    const QStringView domain = address.sliced(at + 1, end - at - 1);
    // Dots at the edges count toward the length here. A name that cannot be converted has an empty
    // ACE form and is not reported as too long.
    if (domain.size() > kMaxDomainLength ||
        QUrl::toAce(domain.toString()).size() > kMaxDomainLength)
        return WhoisDomainFault::TooLong;
    return WhoisDomainFault::None;
}

QString WhoisDomainFaultMessage(WhoisDomainFault fault, Language language) {
    switch (fault) {
    case WhoisDomainFault::None:
        break;
    case WhoisDomainFault::ControlCharacter:
        return Pick(language, u"O domínio do endereço contém um caractere de controle",
                    u"The domain of the address holds a control character");
    case WhoisDomainFault::TooLong:
        return Pick(language, u"O domínio do endereço tem mais de %1 caracteres",
                    u"The domain of the address is longer than %1 characters")
            .arg(kMaxDomainLength);
    }
    return {};
}

QString ExtractEmailAddress(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 0)
        return {};
    qsizetype begin = at;
    // In "mail: joe.b@x-y.org>" the left run stops at the blank and the right one at ">", giving
    // "joe.b@x-y.org". A non-ASCII letter also ends a run.
    while (begin > 0 && IsAsciiAddressChar(text[begin - 1]))
        --begin;
    qsizetype end = at + 1;
    while (end < text.size() && IsAsciiAddressChar(text[end]))
        ++end;
    if (begin == at || end == at + 1)
        return {};
    return text.sliced(begin, end - begin).toString();
}

QString WhoisNoServerMessage(Language language) {
    return Pick(language,
                u"Desculpe. Não temos ainda, as informações deste domínio para este país.",
                u"Sorry, the data base domain for this country is not avaible yet");
}

QString WhoisInvalidCountryMessage(Language language) {
    return Pick(language, u"Sigla do país no domínio inválida",
                u"Letters of country in the domain is invalid");
}

QString WhoisUnavailableMessage(Language language) {
    return Pick(language, u"Site de pesquisa para este país ainda não disponível",
                u"Whois site for this country is disable in this moment");
}

WhoisServerChoice FindCountryWhoisServer(const QString& domain, const QStringList& countryCodes,
                                         const QStringList& countryNames,
                                         const QStringList& whoisServers, Language language) {
    WhoisServerChoice choice;
    const qsizetype dot = domain.lastIndexOf(u'.');
    const QString countryPart = dot < 0 ? domain : domain.mid(dot + 1);
    // The whole domain is tried first, so a row may name a full domain. For "exemplo.com.br" with
    // no such row, "br" is found next.
    qsizetype index = IndexIgnoringCase(countryCodes, domain);
    if (index < 0)
        index = IndexIgnoringCase(countryCodes, countryPart);
    if (index < 0) {
        choice.message = WhoisInvalidCountryMessage(language);
        return choice;
    }
    // value() gives an empty string past the end of a shorter list. A code without a server
    // therefore keeps its country line but gets the no-server message.
    choice.server = whoisServers.value(index).trimmed();
    choice.countryLine = Pick(language, u"País : ", u"Country : ") + countryNames.value(index);
    if (choice.server.isEmpty()) {
        choice.message = WhoisNoServerMessage(language);
        return choice;
    }
    // Only this path enables a query.
    choice.disabled = false;
    return choice;
}
