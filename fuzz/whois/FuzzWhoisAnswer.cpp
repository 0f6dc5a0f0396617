// Arbitrary bytes as a WHOIS answer and as a sender address: the answer must decode, the
// owner's address taken from it must hold only letters, digits, ".", "-" and one "@", and the
// domain taken from an address must be lower-case ACE of at most 253 characters that the
// table look-up accepts, and that a question can carry unless the address was found faulty.
#include "DomainLookup.h"
#include "WhoisQuery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool OnlyAddressCharacters(const QString& text, bool allowAt) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'0' && u <= u'9') || u == u'.' || u == u'-';
        if (!plain && !(allowAt && u == u'@'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString answer = WhoisQuery::decodeAnswer(bytes);
    if (answer.contains(QChar(u'\0')))
        std::abort();
    const QString owner = ExtractEmailAddress(answer);
    if (!owner.isEmpty() && (owner.count(u'@') != 1 || !OnlyAddressCharacters(owner, true)))
        std::abort();

    const QString domain = ExtractDomainForWhois(answer);
    if (domain.size() > 253 || domain != domain.toLower() || !OnlyAddressCharacters(domain, false))
        std::abort();
    if (WhoisDomainFaultOf(answer) == WhoisDomainFault::None && !domain.isEmpty() &&
        !WhoisQuery::isQuestionText(domain))
        std::abort();
    const QStringList codes{QStringLiteral("br"), QStringLiteral("com.br")};
    const QStringList names{QStringLiteral("Brasil")};
    const QStringList servers{QStringLiteral("whois.registro.br")};
    const WhoisServerChoice choice =
        FindCountryWhoisServer(domain, codes, names, servers, Language::Portuguese);
    if (!choice.disabled && choice.server.isEmpty())
        std::abort();
    return 0;
}
