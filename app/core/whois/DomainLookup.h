// Finding who answers for a domain: the domain of an address, the WHOIS server of its country
// in the domain table, and the owner's address in the server's answer. Every text here may come
// from a stranger (a sender address, a WHOIS answer), so each result is bounded to the
// characters a domain or an address may hold.
#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// `ExtractDomainForWhois`: the domain after the first "@" that has text on both sides, cut at a
// NUL, ">" or double quote and then at the first character that is not a letter, digit, "." or
// "-"; an international name comes back in its ACE form ("xn--..."), in lower case. Empty when
// there is no such "@" or no valid domain follows it.
QString ExtractDomainForWhois(QStringView address);

// The longest domain there is (in its ACE form); nothing longer is asked about.
constexpr qsizetype kMaxDomainLength = 253;

// Why the domain of an address cannot be asked about, where that is not simply a missing or
// unknown domain: the characters after the "@" hold a control character (a line break or a tab
// ends the address instead), or the domain is longer than a domain can be.
enum class WhoisDomainFault { None, ControlCharacter, TooLong };
WhoisDomainFault WhoisDomainFaultOf(QStringView address);
QString WhoisDomainFaultMessage(WhoisDomainFault fault, Language language);

// `ExtractEmailAddress`: around the first "@" of the text, the longest run of ASCII letters,
// digits, "." and "-" directly to its left and to its right, joined by "@". Empty when the text
// holds no "@" or either side is empty.
QString ExtractEmailAddress(QStringView text);

// The outcome of `FindCountryWhoisServer` for one domain.
struct WhoisServerChoice {
    QString server;       // the server to ask (empty when none)
    QString countryLine;  // "País : " / "Country : " and the country's name, or empty
    QString message;      // why no server is asked, or empty
    bool disabled = true; // no query can be made
};

// `FindCountryWhoisServer`: looks the whole domain up in the codes, then its last label, letter
// case ignored; the three lists are parallel (a shorter one counts as empty entries).
WhoisServerChoice FindCountryWhoisServer(const QString& domain, const QStringList& countryCodes,
                                         const QStringList& countryNames,
                                         const QStringList& whoisServers, Language language);

// The messages a lookup can put above the answer.
QString WhoisNoServerMessage(Language language);
QString WhoisInvalidCountryMessage(Language language);
QString WhoisUnavailableMessage(Language language);
