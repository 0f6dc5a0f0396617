/*
 * Rejects bad characters first, then checks the local part, then the domain, and returns the
 * address rebuilt with the domain in its ASCII form.
 */
#include "RecipientCheck.h"

#include "DnsPacket.h"

std::optional<CheckedRecipient> CheckRecipient(const QString& address) {
    for (QChar c : address) {
        const char16_t u = c.unicode();
        // This range covers C0 controls, blanks, DEL, C1 controls, other Unicode spaces and angle
        // brackets.
        if (u < 0x21 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.isSpace() || u == '<' || u == '>')
            return std::nullopt;
    }
    if (address.count(u'@') != 1)
        return std::nullopt;
    const qsizetype at = address.indexOf(u'@');
    const QString local = address.left(at);
    if (local.isEmpty() || local.size() > 64)
        return std::nullopt;
    for (QChar c : local)
        if (c.unicode() > 0x7e) // no 8-bit local parts without negotiated support
            return std::nullopt;
    const QByteArray domain = DnsPacket::AsciiDomain(address.mid(at + 1));
    // The trailing dot is checked on the domain as given, before conversion.
    if (domain.isEmpty() || address.mid(at + 1).trimmed().endsWith(u'.') ||
        !DnsPacket::IsValidHostName(domain))
        return std::nullopt;
    const QString ascii = QString::fromLatin1(domain);
    return CheckedRecipient{local + u'@' + ascii, ascii};
}
