#include "NetPeers.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace NetPeers {

QString EnterPrivateNetwork(int argc, char** argv, const char* marker) {
    if (!qEnvironmentVariableIsSet(marker)) {
        if (std::system("unshare --net --mount true >/dev/null 2>&1") != 0)
            return QStringLiteral("this machine refuses a private network namespace "
                                  "(unshare --net --mount needs root or user namespaces)");
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0)
            return QStringLiteral("cannot find this program to run it again");
        ::setenv(marker, "1", 1);
        std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("--net"),
                                const_cast<char*>("--mount"), const_cast<char*>("--"), self};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        return QStringLiteral("cannot run unshare");
    }
    if (std::system("ip link set lo up") != 0)
        return QStringLiteral("cannot bring the loopback interface up");
    // Exchange names are looked up by the system resolver: point it at the test's dnsmasq.
    const QString conf = QDir::temp().filePath(QStringLiteral("qor-transport-resolv.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly) || f.write("nameserver 127.0.0.1\n") < 0)
        return QStringLiteral("cannot write a resolv.conf");
    f.close();
    const QByteArray cmd = "mount --bind '" + conf.toLocal8Bit() + "' /etc/resolv.conf";
    if (std::system(cmd.constData()) != 0)
        return QStringLiteral("cannot cover /etc/resolv.conf inside the namespace");
    return {};
}

} // namespace NetPeers
