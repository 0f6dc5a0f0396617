/*
 * Gathers the IPv4 DNS servers the relay may ask, from a user's blank-separated list or from
 * resolv.conf "nameserver" lines.
 */
#include "NameServers.h"

#include <QFile>
#include <QRegularExpression>
#include <arpa/inet.h>

namespace NameServers {

namespace {

bool IsIpv4Literal(const QString& s) {
    in_addr a{};
    // inet_pton with AF_INET accepts only the dotted-quad form, so host names and IPv6 addresses
    // are rejected.
    return !s.isEmpty() && ::inet_pton(AF_INET, s.toLatin1().constData(), &a) == 1;
}

} // namespace

QStringList SplitServerList(const QString& text) {
    QStringList servers;
    for (const QString& part :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (IsIpv4Literal(part))
            servers << part;
    return servers;
}

QStringList FromResolvConf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList servers;
    // The file is small; a bound keeps a strange one from taking memory.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray& raw : lines) {
        const QStringList words = QString::fromLatin1(raw).split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Only a line whose first word is exactly "nameserver" counts. Words after the address,
        // such as a trailing comment, are ignored.
        if (words.size() >= 2 && words[0] == u"nameserver" && IsIpv4Literal(words[1]))
            servers << words[1];
    }
    return servers;
}

} // namespace NameServers
