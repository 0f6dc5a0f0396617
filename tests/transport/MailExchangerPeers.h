// The mail exchangers of a test in its private network namespace: dnsmasq answering on
// 127.0.0.1:53 from the test's records, and the tests' SMTP sink on port 25 of each of the
// test's loopback addresses. The peers live as long as the object; their logs and the mail the
// sinks accept stay in a temporary folder until then.
#pragma once

#include "NetPeers.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

class MailExchangerPeers {
public:
    struct Sink {
        QString Address;
        // The sink's options after the address (see NetPeers::StartSmtpSink); "--dump" alone
        // writes each message the sink accepts to a file of MailFolder().
        QStringList Behaviour;
    };

    // Starts dnsmasq with the records (lines of its configuration: mx-host, host-record, cname)
    // and the sinks, and waits until each listens. dnsmasq answers for names under "example"
    // from the records alone and asks no other server. Starts nothing when `refusedNamespace`
    // says why the private network could not be entered, or when a peer cannot run here.
    MailExchangerPeers(const QString& refusedNamespace, const char* dnsmasqRecords,
                       const std::vector<Sink>& sinks);

    // Ends the current test unless every peer is up: a missing peer or network skips it naming
    // the cause (a failure under QOR_REQUIRE_PEERS=1), and installed peers that did not come up
    // fail it with their logs. The caller returns when the test is skipped or failed.
    void RequireUp() const;

    // Where a "--dump" sink writes; its messages, oldest first.
    QString MailFolder() const;
    QStringList DeliveredFiles() const;
    // What the sink on this address has printed so far ("heard QUIT" for each QUIT).
    QString SinkLog(const QString& address) const;
    // What dnsmasq and the sinks wrote, one block per peer.
    QString Logs() const;

private:
    // The file the next peer started writes its output to.
    QString NextLog();

    QString m_refusedNamespace;
    QStringList m_missing;
    QString m_notStarted;
    QTemporaryDir m_dir; // outlives the peers, which write into it
    std::vector<NetPeers::Process> m_peers;
    QStringList m_logs;
    QMap<QString, QString> m_sinkLogs; // a sink's address, its log
};
