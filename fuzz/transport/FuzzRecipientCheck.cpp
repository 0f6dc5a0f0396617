// Arbitrary text (UTF-8) as a recipient address typed by the user or taken from a message:
// what the check accepts is one local part of visible ASCII and one host name that a query can
// carry, and checking the result again gives it unchanged.
#include "DnsPacket.h"
#include "FuzzCheck.h"
#include "RecipientCheck.h"

#include <cstdint>

using Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QString address =
        QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::optional<CheckedRecipient> checked = CheckRecipient(address);
    if (!checked)
        return 0;
    const QString& result = checked->address;
    Check(result.count(u'@') == 1);
    const qsizetype at = result.indexOf(u'@');
    Check(at >= 1 && at <= 64);
    for (const QChar c : result)
        Check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'<' && c != u'>');
    Check(result.sliced(at + 1) == checked->domain);
    const QByteArray domain = checked->domain.toLatin1();
    Check(DnsPacket::IsValidHostName(domain));
    Check(!DnsPacket::BuildMxQuery(1, domain).isEmpty());

    const std::optional<CheckedRecipient> again = CheckRecipient(result);
    Check(again && again->address == result && again->domain == checked->domain);
    return 0;
}
