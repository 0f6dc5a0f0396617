// Host, port and protocol names of the transport's sockets turned into numbers, and dotted
// IPv4 addresses read and written. Failures raise ESocketException.
#pragma once

#include <QString>
#include <netinet/in.h>

// The host comes back in network byte order; a name is looked up at once (blocking), so
// callers pass addresses or names resolved beforehand.
quint32 SocketResolveHost(const QString& text);
// The port in host order; a service name the system does not know may still be "smtp" or
// "domain".
quint16 SocketResolvePort(const QString& port, const QString& proto);
int SocketResolveProto(const QString& text);
// Whether text is a dotted IPv4 address; its value goes to out when given.
bool SocketIsDottedAddress(const QString& text, in_addr* out = nullptr);
QString SocketDottedAddress(const sockaddr_in& address);
