/*
 * Sets up a test's dnsmasq and SMTP sinks, and records why they cannot be used. The constructor
 * writes the configuration into the temporary folder, starts dnsmasq and then each sink with its
 * own numbered log, and waits until all of them listen. Each obstacle lands in one of three
 * fields, which RequireUp turns into a skip or a failure, checking them in that order. The other
 * methods read the logs and the delivered mail back from the folder.
 */
#include "MailExchangerPeers.h"

#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Every sink listens on this port, each on its own address.
constexpr quint16 kSmtpPort = 25;

// Before a test's records: on 127.0.0.1:53 only, nothing from the system's files or servers.
const char* const kDnsmasqSettings = "no-resolv\n"
                                     "no-hosts\n"
                                     "listen-address=127.0.0.1\n"
                                     "bind-interfaces\n"
                                     "port=53\n"
                                     "local=/example/\n";

// This gives an empty text when the file cannot be opened, as happens with the empty path returned
// for an unknown sink.
QString ReadLog(const QString& path) {
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

} // namespace

MailExchangerPeers::MailExchangerPeers(const QString& refusedNamespace, const char* dnsmasqRecords,
                                       const std::vector<Sink>& sinks)
    : m_refusedNamespace(refusedNamespace) {
    if (!m_refusedNamespace.isEmpty())
        return;
    const QString dnsmasq = NetPeers::FindTool(QStringLiteral("dnsmasq"));
    // Both programs are checked before returning, so the skip names every one that is missing.
    if (dnsmasq.isEmpty())
        m_missing << QStringLiteral("dnsmasq (package dnsmasq-base)");
    if (!NetPeers::SmtpSinkMissing().isEmpty())
        m_missing << NetPeers::SmtpSinkMissing();
    if (!m_missing.isEmpty())
        return;
    QFile conf(m_dir.filePath(QStringLiteral("dnsmasq.conf")));
    if (!conf.open(QIODevice::WriteOnly) ||
        conf.write(QByteArray(kDnsmasqSettings) + dnsmasqRecords) < 0) {
        m_notStarted = QStringLiteral("cannot write ") + conf.fileName();
        return;
    }
    conf.close();
    QDir(m_dir.path()).mkdir(QStringLiteral("mail"));
    // dnsmasq starts first and so writes peer0.log; each sink after it takes the next number.
    m_peers.push_back(NetPeers::Start(
        dnsmasq,
        {"--keep-in-foreground", "--log-facility=-", "--conf-file=" + conf.fileName(),
         "--pid-file=" + m_dir.filePath(QStringLiteral("dnsmasq.pid")), "--user=root"},
        NextLog()));
    for (const Sink& sink : sinks) {
        // Only a Behaviour of exactly {"--dump"} gets the mail folder appended, which makes it
        // {"--dump", <folder>/mail}. Any other list is passed on unchanged.
        const QStringList behaviour = sink.Behaviour == QStringList{QStringLiteral("--dump")}
                                          ? QStringList{sink.Behaviour.front(), MailFolder()}
                                          : sink.Behaviour;
        const QString log = NextLog();
        // A second sink on the same address replaces the first sink's log path here.
        m_sinkLogs[sink.Address] = log;
        m_peers.push_back(NetPeers::StartSmtpSink(sink.Address, kSmtpPort, behaviour, log));
    }
    const bool started = std::all_of(m_peers.begin(), m_peers.end(),
                                     [](const NetPeers::Process& p) { return bool(p); });
    // The waits run only when every process has started, since a null handle means Start gave up.
    const bool ready = started && NetPeers::WaitUdpTaken(QStringLiteral("127.0.0.1"), 53) &&
                       std::all_of(sinks.begin(), sinks.end(), [](const Sink& sink) {
                           return NetPeers::WaitTcp(sink.Address, kSmtpPort);
                       });
    if (!ready)
        m_notStarted = QStringLiteral("the peers did not come up; their logs:\n") + Logs();
}

void MailExchangerPeers::RequireUp() const {
    if (!m_refusedNamespace.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED(m_refusedNamespace.toStdString());
    if (!m_missing.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("not on PATH: " + m_missing.join(", ").toStdString());
    // An installed peer that does not start is a fault of this machine or of the test.
    ASSERT_TRUE(m_notStarted.isEmpty()) << m_notStarted.toStdString();
}

QString MailExchangerPeers::MailFolder() const {
    return m_dir.filePath(QStringLiteral("mail"));
}

QStringList MailExchangerPeers::DeliveredFiles() const {
    const QDir mail(MailFolder());
    QStringList paths;
    // Files are sorted by modification time and then reversed, so the oldest comes first.
    for (const QString& name : mail.entryList(QDir::Files, QDir::Time | QDir::Reversed))
        paths << mail.filePath(name);
    return paths;
}

QString MailExchangerPeers::SinkLog(const QString& address) const {
    return ReadLog(m_sinkLogs.value(address));
}

QString MailExchangerPeers::Logs() const {
    QString text;
    for (const QString& path : m_logs)
        text += QStringLiteral("--- %1\n").arg(QFileInfo(path).fileName()) + ReadLog(path);
    return text;
}

QString MailExchangerPeers::NextLog() {
    // A peer's number is the count of logs that exist before it, giving peer0.log, peer1.log and
    // so on.
    m_logs << m_dir.filePath(QStringLiteral("peer%1.log").arg(m_logs.size()));
    return m_logs.back();
}
