// Arbitrary text (UTF-8) as a recipient address typed by the user or taken from a message:
// what the check accepts is one local part of visible ASCII and one host name that a query can
// carry, and checking the result again gives it unchanged.
#include "DnsPacket.h"
#include "FuzzCheck.h"
#include "RecipientCheck.h"

#include <cstdint>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QString address =
        QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::optional<CheckedRecipient> checked = CheckRecipient(address);
    if (!checked)
        return 0;
    const QString& result = checked->address;
    check(result.count(u'@') == 1);
    const qsizetype at = result.indexOf(u'@');
    check(at >= 1 && at <= 64);
    for (const QChar c : result)
        check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'<' && c != u'>');
    check(result.sliced(at + 1) == checked->domain);
    const QByteArray domain = checked->domain.toLatin1();
    check(DnsPacket::IsValidHostName(domain));
    check(!DnsPacket::BuildMxQuery(1, domain).isEmpty());

    const std::optional<CheckedRecipient> again = CheckRecipient(result);
    check(again && again->address == result && again->domain == checked->domain);
    return 0;
}
