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

// The longest domain a name server accepts; anything longer is no domain.
constexpr qsizetype kMaxDomainLength = 253;

qsizetype IndexIgnoringCase(const QStringList& list, const QString& text) {
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString ExtractDomainForWhois(QStringView address) {
    qsizetype at = -1;
    for (qsizetype i = 1; i + 1 < address.size(); ++i) {
        if (address[i] == u'@') {
            at = i;
            break;
        }
    }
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
    while (domain.startsWith(u'.'))
        domain.remove(0, 1);
    while (domain.endsWith(u'.'))
        domain.chop(1);
    if (domain.isEmpty() || domain.contains(QStringLiteral("..")))
        return {};
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || ace.size() > kMaxDomainLength)
        return {};
    return QString::fromLatin1(ace).toLower();
}

QString ExtractEmailAddress(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 0)
        return {};
    qsizetype begin = at;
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
    qsizetype index = IndexIgnoringCase(countryCodes, domain);
    if (index < 0)
        index = IndexIgnoringCase(countryCodes, countryPart);
    if (index < 0) {
        choice.message = WhoisInvalidCountryMessage(language);
        return choice;
    }
    choice.server = whoisServers.value(index).trimmed();
    choice.countryLine = Pick(language, u"País : ", u"Country : ") + countryNames.value(index);
    if (choice.server.isEmpty()) {
        choice.message = WhoisNoServerMessage(language);
        return choice;
    }
    choice.disabled = false;
    return choice;
}
