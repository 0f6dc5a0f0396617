// Asks one DNS server, over UDP, for the mail exchangers of a domain. One query per call, no
// retry and no time-out of its own: the relay's watchdog decides when to ask another server.
//
// Only a datagram from the queried server and port whose ID and question match the query is
// taken; the first one ends the query, later ones are ignored. A reply that cannot be read
// safely ends the query with MalformedReply.
#pragma once

#include "AsyncSocket.h"
#include "DnsPacket.h"
#include "WinsockErrors.h"

#include <QObject>
#include <functional>

class TDnsQuery : public QObject {
    Q_OBJECT
public:
    using TDnsRequestDoneEvent = std::function<void(TDnsQuery*, int)>;
    static constexpr int MalformedReply = Winsock::NonRecoverable;

    explicit TDnsQuery(QObject* parent = nullptr);
    ~TDnsQuery() override;

    QString Port() const { return m_port; }
    void SetPort(const QString& port) { m_port = port; }
    // The server's IPv4 address in dotted form.
    QString Addr() const { return m_addr; }
    void SetAddr(const QString& addr) { m_addr = addr; }
    TDnsRequestDoneEvent OnRequestDone;

    // Sends the query; raises ESocketException for a domain that cannot be asked for or a
    // server address that is not an IPv4 literal.
    void LookupMX(const QString& domain);
    // Drops the pending query: no event comes for it.
    void Cancel();

    QString ExchangeAt(int i) const;
    int AnswerTypeAt(int i) const;
    int AnswerIndexAt(int i) const;
    // Published: the component's interface, whether or not this program reads it.
    // The bytes of the last reply taken, and their count: -1 while a query is under way, 0
    // when the last query ended without one.
    const QByteArray& ReplyBuffer() const { return m_replyBuffer; }
    int ReplyLength() const { return m_replyLength; }
    // The last query as it was sent.
    const QByteArray& QueryBuffer() const { return m_query; }
    quint16 ID() const { return m_id; }
    const DnsPacket::Reply& Reply() const { return m_reply; }
    int ResponseCode() const { return m_reply.responseCode; }
    int AnswerCount() const { return m_reply.answerCount; }
    // Published too: the entries of the MX and address tables of the last reply.
    int MxCount() const { return int(m_reply.exchanges.size()); }
    int AddressCount() const { return int(m_reply.addresses.size()); }

private:
    void ReadAnswer(TCustomAsyncSocket* socket, int error);
    // Drops the query under way, if any: it has no reply.
    void EndWithoutReply();
    void FireRequestDone(int error);

    TAsyncSocket* m_socket;
    QString m_port = QStringLiteral("53");
    QString m_addr;
    quint16 m_id;
    QByteArray m_query;
    QByteArray m_askedName;
    QByteArray m_replyBuffer;
    int m_replyLength = 0;
    bool m_pending = false;
    sockaddr_in m_server{};
    DnsPacket::Reply m_reply;
};
