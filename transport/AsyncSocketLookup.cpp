// Asynchronous name and address look-ups: their answers come back through OnDnsLookupDone.
#include "AsyncSocket.h"

#include "SocketResolve.h"
#include "WinsockErrors.h"

#include <QHostAddress>
#include <QHostInfo>

void TCustomAsyncSocket::DnsLookup(const QString& hostName) {
    if (hostName.isEmpty()) {
        ReportError(QStringLiteral("DNS lookup: invalid host name."));
        FireDnsLookupDone(Winsock::InvalidArgument);
        return;
    }
    // A look-up still running is aborted first, which fires DnsLookupDone with Interrupted for it.
    CancelLookup();
    m_dnsResult.clear();
    m_dnsResultList.clear();
    // A dotted address needs no look-up and is answered at once, with itself as the only result.
    if (SocketIsDottedAddress(hostName)) {
        m_dnsResult = hostName;
        m_dnsResultList << hostName;
        FireDnsLookupDone(0);
        return;
    }
    int id = -1;
    id = QHostInfo::lookupHost(hostName, this, [this](const QHostInfo& info) {
        QStringList v4;
        // Only IPv4 addresses are kept, and the outcome is mapped: HostNotFound stays
        // HostNotFound, any other failure becomes NonRecoverable, and success without an IPv4
        // address becomes NoData.
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                v4 << a.toString();
        int error = 0;
        if (info.error() == QHostInfo::HostNotFound)
            error = Winsock::HostNotFound;
        else if (info.error() != QHostInfo::NoError)
            error = Winsock::NonRecoverable;
        else if (v4.isEmpty())
            error = Winsock::NoData;
        LookupFinished(info.lookupId(), error, v4);
    });
    m_lookupId = id;
}

void TCustomAsyncSocket::LookupFinished(int lookupId, int error, const QStringList& addresses) {
    // An answer to a look-up since cancelled or replaced carries another id and is dropped; the id
    // is cleared before the event so its handler may start a new look-up.
    if (lookupId != m_lookupId)
        return;
    m_lookupId = -1;
    if (error == 0) {
        m_dnsResultList = addresses;
        m_dnsResult = addresses.value(0);
    }
    // An exception from the handler goes to HandleBgException and does not leave the event loop.
    try {
        FireDnsLookupDone(error);
    } catch (const std::exception& e) {
        HandleBgException(e);
    }
}

void TCustomAsyncSocket::ReverseLookup(const QString& dottedAddress) {
    in_addr a{};
    if (dottedAddress.isEmpty() || !SocketIsDottedAddress(dottedAddress, &a)) {
        ReportError(QStringLiteral("DNS lookup: invalid host name."));
        FireDnsLookupDone(Winsock::InvalidArgument);
        return;
    }
    CancelLookup();
    m_dnsResult.clear();
    m_dnsResultList.clear();
    // Given an address, lookupHost asks for its name, so the result list holds the single host
    // name.
    m_lookupId = QHostInfo::lookupHost(dottedAddress, this, [this](const QHostInfo& info) {
        const int error = info.error() == QHostInfo::NoError ? 0 : Winsock::HostNotFound;
        LookupFinished(info.lookupId(), error,
                       error == 0 ? QStringList{info.hostName()} : QStringList{});
    });
}

void TCustomAsyncSocket::CancelLookup() {
    if (m_lookupId < 0)
        return;
    QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    // While the socket is being destroyed, the cancelled look-up fires no event.
    if (!m_destroying)
        FireDnsLookupDone(Winsock::Interrupted);
}
