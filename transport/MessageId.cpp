/*
 * Builds a Message-ID from the millisecond time, 64 random bits from the system generator and a
 * per-process counter, all in base 36. The domain is the first candidate that converts to an ASCII
 * host name with a dot.
 */
#include "MessageId.h"

#include "DnsPacket.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <atomic>

namespace {

// The domain of "Name <local@domain>" or "local@domain"; empty without an "@".
QString AddressDomain(const QString& value) {
    QString address = value;
    const qsizetype open = value.lastIndexOf(u'<');
    if (open >= 0) {
        const qsizetype close = value.indexOf(u'>', open);
        address = value.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}

QByteArray UsableDomain(const QString& name) {
    const QByteArray ascii = DnsPacket::AsciiDomain(name);
    // The domain is lowercased, so the same sender always gets the same domain text.
    return ascii.contains('.') && DnsPacket::IsValidHostName(ascii) ? ascii.toLower()
                                                                    : QByteArray();
}

} // namespace

QByteArray NewMessageId(const QString& headerFrom, const QString& envelopeFrom,
                        const QString& signOn) {
    QByteArray domain;
    for (const QString& candidate :
         {AddressDomain(headerFrom), AddressDomain(envelopeFrom), signOn})
        if (!(domain = UsableDomain(candidate)).isEmpty())
            break;
    if (domain.isEmpty())
        domain = "localhost.localdomain";
    // The time, 64 random bits and a count: unique across messages, runs and machines.
    static std::atomic<quint64> count{0};
    return "<" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '.' +
           QByteArray::number(++count, 36) + '@' + domain + '>';
}
