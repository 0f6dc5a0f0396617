// Where the relay finds the DNS servers to ask: the user's own list (IPv4 addresses separated
// by blanks), else the system's resolver configuration. Only IPv4 literals are kept, so that
// no name has to be looked up before the first query.
#pragma once

#include <QString>
#include <QStringList>

namespace NameServers {

// Splits at blanks; empty entries and entries that are not IPv4 literals are skipped.
QStringList SplitServerList(const QString& text);

// The IPv4 "nameserver" lines of a resolv.conf file (none when it cannot be read).
QStringList FromResolvConf(const QString& path);

} // namespace NameServers
