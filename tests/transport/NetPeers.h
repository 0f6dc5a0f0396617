// Real peer programs (dnsmasq, smtp-sink) for the integration tests, and the private network
// namespace they run in. Every peer dies with the test process, even when the test crashes.
#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>

namespace NetPeers {

// A program by name, also where Debian keeps system daemons.
inline QString FindTool(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name,
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                               QStringLiteral("/usr/local/sbin")});
    return path;
}

struct KillProcess {
    void operator()(QProcess* p) const {
        p->kill();
        p->waitForFinished(3000);
        delete p;
    }
};
using Process = std::unique_ptr<QProcess, KillProcess>;

// Starts a peer that is killed on destruction of the handle and when this process dies.
inline Process Start(const QString& program, const QStringList& args) {
    Process p(new QProcess);
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p->start();
    if (!p->waitForStarted(5000))
        return nullptr;
    return p;
}

// Waits until something listens on a TCP port.
inline bool WaitTcp(const QString& address, quint16 port, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(address), port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// Waits until something holds a UDP port (binding it ourselves fails then).
inline bool WaitUdpTaken(const QString& address, quint16 port, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress(address), port))
            return true;
        probe.close();
        QThread::msleep(20);
    }
    return false;
}

// Re-runs this program inside a private network and mount namespace (loopback up, a
// resolv.conf naming 127.0.0.1 over the system's); returns only when that cannot be done, with
// the reason. Inside, it returns an empty text after the set-up.
QString EnterPrivateNetwork(int argc, char** argv, const char* marker);

} // namespace NetPeers
