/*
 * Probes for and starts the SMTP sink, and moves the test program into a private network.
 * EnterPrivateNetwork is called twice. The first call, with the marker unset, checks with a trial
 * unshare, sets the marker and replaces the program with itself under unshare. The second call,
 * with the marker set, brings loopback up and bind-mounts a resolv.conf naming 127.0.0.1.
 */
#include "NetPeers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace NetPeers {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString SmtpSinkScript() {
    return QStringLiteral(QOR_TEST_SUPPORT_DIR "/smtp_sink.py");
}

// Why `unshare --net --mount` cannot run here, in unshare's own words; empty when it can.
// Inside a chroot or a container, where "/" is not a mount point, the namespaces are granted
// but making "/" private fails: that is said, not a want of rights.
QString PrivateNetworkRefusal() {
    // This trial run learns the reason for any refusal before the program is replaced.
    QProcess unshare;
    unshare.start(QStringLiteral("unshare"),
                  {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("true")});
    if (!unshare.waitForStarted(10000))
        return QStringLiteral("cannot run unshare (package util-linux)");
    unshare.waitForFinished(30000);
    if (unshare.exitStatus() == QProcess::NormalExit && unshare.exitCode() == 0)
        return {};
    const QString said = QString::fromLocal8Bit(unshare.readAllStandardError()).trimmed();
    // The message is chosen by words in unshare's error text: "propagation" or "Invalid" selects
    // the chroot explanation.
    if (said.contains(QStringLiteral("propagation")) || said.contains(QStringLiteral("Invalid")))
        return QStringLiteral("a private mount namespace cannot make \"/\" private, because \"/\" "
                              "is not a mount point here (a chroot or container; a bind mount of "
                              "the root onto itself mends that): ") +
               said;
    return QStringLiteral("this machine refuses a private network namespace (unshare --net --mount "
                          "needs root or user namespaces): ") +
           said;
}

} // namespace

QString SmtpSinkMissing() {
    // The probe runs once per process, and later calls return the kept result.
    static const QString missing = [] {
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return QString();
        return QStringLiteral("the SMTP sink needs Debian's python3 with aiosmtpd "
                              "(package python3-aiosmtpd)");
    }();
    return missing;
}

Process StartSmtpSink(const QString& address, quint16 port, const QStringList& behaviour,
                      const QString& logFile) {
    return Start(kPython,
                 QStringList{SmtpSinkScript(), address + u':' + QString::number(port)} + behaviour,
                 logFile);
}

QString EnterPrivateNetwork(int argc, char** argv, const char* marker) {
    if (!qEnvironmentVariableIsSet(marker)) {
        const QString refused = PrivateNetworkRefusal();
        if (!refused.isEmpty())
            return refused;
        char self[4096] = {};
        // readlink writes no terminating zero, so the zeroed buffer and the size less one keep the
        // path terminated.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0)
            return QStringLiteral("cannot find this program to run it again");
        ::setenv(marker, "1", 1);
        // The program's own path takes argv[0]'s place, and execvp needs the null that ends the
        // list.
        std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("--net"),
                                const_cast<char*>("--mount"), const_cast<char*>("--"), self};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        // execvp returns only when running unshare failed.
        return QStringLiteral("cannot run unshare");
    }
    // A new network namespace starts with its loopback interface down.
    if (std::system("ip link set lo up") != 0)
        return QStringLiteral("cannot bring the loopback interface up");
    // Exchange names are looked up by the system resolver: point it at the test's dnsmasq.
    const QString conf = QDir::temp().filePath(QStringLiteral("qor-transport-resolv.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly) || f.write("nameserver 127.0.0.1\n") < 0)
        return QStringLiteral("cannot write a resolv.conf");
    f.close();
    // The bind mount is seen only inside the private mount namespace.
    const QByteArray cmd = "mount --bind '" + conf.toLocal8Bit() + "' /etc/resolv.conf";
    if (std::system(cmd.constData()) != 0)
        return QStringLiteral("cannot cover /etc/resolv.conf inside the namespace");
    return {};
}

} // namespace NetPeers
