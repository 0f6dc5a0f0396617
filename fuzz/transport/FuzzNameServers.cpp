// Arbitrary bytes as the resolver configuration and as the user's list of DNS servers: only
// IPv4 literals come out, from "nameserver" lines, and only from the part of the file that is
// read.
#include "FuzzCheck.h"
#include "NameServers.h"

#include <QTemporaryDir>
#include <arpa/inet.h>

#include <cstdint>

using Fuzz::Check;

namespace {

void CheckAddresses(const QStringList& servers) {
    for (const QString& s : servers) {
        in_addr address{};
        Check(::inet_pton(AF_INET, s.toLatin1().constData(), &address) == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("resolv.conf"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Fuzz::WriteFile(path, QByteArrayView(bytes));
    const QStringList servers = NameServers::FromResolvConf(path);
    CheckAddresses(servers);
    // Each server comes from its own "nameserver" line of the first 64 KiB.
    const QByteArray read = bytes.left(64 * 1024);
    Check(servers.size() <= read.count("nameserver"));
    for (const QString& s : servers)
        Check(read.contains(s.toLatin1()));

    const QStringList typed = NameServers::SplitServerList(QString::fromUtf8(bytes));
    CheckAddresses(typed);
    Check(typed.size() <= bytes.count('.') / 3);
    return 0;
}
