// Real peer programs (dnsmasq, the SMTP sink) for the integration tests, and the private network
// namespace they run in. Every peer dies with the test process, even when the test crashes.
#pragma once

#include "Peers.h"
#include "Wait.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>

namespace NetPeers {

// A peer program by name, on PATH only (see QorTest::FindPeerProgram).
inline QString FindTool(const QString& name) {
    return QorTest::FindPeerProgram(name);
}

struct KillProcess {
    void operator()(QProcess* p) const {
        p->kill();
        p->waitForFinished(3000);
        delete p;
    }
};
using Process = std::unique_ptr<QProcess, KillProcess>;

// Starts a peer that is killed on destruction of the handle and when this process dies. Its
// output goes to logFile when one is named (for the report of a peer that fails), else its
// errors go to ours.
inline Process Start(const QString& program, const QStringList& args, const QString& logFile = {}) {
    Process p(new QProcess);
    p->setProgram(program);
    p->setArguments(args);
    if (logFile.isEmpty()) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
    } else {
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(logFile);
    }
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p->start();
    if (!p->waitForStarted(5000))
        return nullptr;
    return p;
}

// The tests' mail exchanger: tests/support/smtp_sink.py, an SMTP server on Debian's python3 with
// aiosmtpd. `behaviour` is its options after the address: {"--dump", folder} accepts every
// message and writes each to a file of the folder, {"--refuse", "RCPT"} refuses every recipient
// with a 500, {"--refuse-greeting"} greets with a 500, {"--silent"} never says a word.
// SmtpSinkMissing() names the package when the sink cannot run here, else it is empty.
QString SmtpSinkMissing();
Process StartSmtpSink(const QString& address, quint16 port, const QStringList& behaviour,
                      const QString& logFile = {});

// Waits until something listens on a TCP port.
inline bool WaitTcp(const QString& address, quint16 port, int ms = 5000) {
    return QorTest::PollUntil(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(address), port);
            return probe.waitForConnected(200);
        },
        ms);
}

// The IPv4 sockets of this network namespace as the kernel lists them in a table of /proc/net,
// one row of fields each: [1] the local end, [2] the remote end (as TcpEndpoint writes them),
// [3] the state in hex (for TCP: 01 established, 04 and 05 closing, 06 TIME_WAIT).
inline QList<QList<QByteArray>> SocketTable(const QString& path) {
    QList<QList<QByteArray>> rows;
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return rows;
    table.readLine(); // the column titles
    while (!table.atEnd()) {
        QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 3)
            rows.append(std::move(fields));
    }
    return rows;
}
inline QList<QList<QByteArray>> TcpSockets() {
    return SocketTable(QStringLiteral("/proc/net/tcp"));
}

// A port as /proc/net/tcp and /proc/net/udp write it, and an address with its port.
inline QByteArray TcpPort(quint16 port) {
    return QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}
inline QByteArray TcpEndpoint(const QString& address, quint16 port) {
    // The kernel prints the address as the number its network-order bytes make in memory.
    return QByteArray::number(qToBigEndian(QHostAddress(address).toIPv4Address()), 16)
               .rightJustified(8, '0')
               .toUpper() +
           ':' + TcpPort(port);
}

// Waits until a UDP socket is bound to address:port, as the kernel lists them: a probe that
// bound the port itself would hold it, however briefly, from the server that is starting.
inline bool WaitUdpTaken(const QString& address, quint16 port, int ms = 5000) {
    const QByteArray local = TcpEndpoint(address, port);
    return QorTest::PollUntil(
        [&] {
            const QList<QList<QByteArray>> sockets = SocketTable(QStringLiteral("/proc/net/udp"));
            return std::any_of(sockets.begin(), sockets.end(),
                               [&](const QList<QByteArray>& fields) { return fields[1] == local; });
        },
        ms);
}

// Whether this network namespace holds an established TCP connection to address:port (IPv4).
inline bool HasConnectionTo(const QString& address, quint16 port) {
    const QByteArray remote = TcpEndpoint(address, port);
    const QList<QList<QByteArray>> sockets = TcpSockets();
    return std::any_of(sockets.begin(), sockets.end(), [&](const QList<QByteArray>& fields) {
        return fields[2] == remote && fields[3] == "01";
    });
}

// Re-runs this program inside a private network and mount namespace (loopback up, a
// resolv.conf naming 127.0.0.1 over the system's); returns only when that cannot be done, with
// the reason. Inside, it returns an empty text after the set-up.
QString EnterPrivateNetwork(int argc, char** argv, const char* marker);

} // namespace NetPeers
