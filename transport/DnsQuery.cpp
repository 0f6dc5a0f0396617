/*
 * Sends one MX question over UDP to a configured server and takes the first datagram that matches
 * it. LookupMX checks the domain and the server address, drops any query under way together with
 * its socket, and sends the built question. ReadAnswer filters arriving datagrams by sender, id
 * and question, parses the match and stores it. FireRequestDone then clears the pending flag and
 * calls OnRequestDone, and the accessors read the stored reply.
 */
#include "DnsQuery.h"

#include <QRandomGenerator>
#include <arpa/inet.h>

TDnsQuery::TDnsQuery(QObject* parent)
    : QObject(parent), m_socket(new TAsyncSocket(this)),
      // A random start makes a forged reply hard to match.
      m_id(quint16(QRandomGenerator::global()->generate())) {}

TDnsQuery::~TDnsQuery() {
    // The data handler captures this, so it is cleared before the child socket is destroyed with
    // this object.
    m_socket->OnDataAvailable = nullptr;
}

void TDnsQuery::LookupMX(const QString& domain) {
    const QByteArray ascii = DnsPacket::AsciiDomain(domain);
    if (ascii.isEmpty())
        throw ESocketException("LookupMX: invalid domain name '" + domain + "'");
    in_addr server{};
    if (::inet_pton(AF_INET, m_addr.trimmed().toLatin1().constData(), &server) != 1)
        throw ESocketException("LookupMX: invalid DNS server address '" + m_addr + "'");
    const quint16 port = SocketResolvePort(m_port, QStringLiteral("udp"));

    // Each query takes the next id, so a late reply to an earlier question fails the id check in
    // ReadAnswer.
    ++m_id;
    m_askedName = ascii;
    m_query = DnsPacket::BuildMxQuery(m_id, ascii);
    m_server = sockaddr_in{};
    m_server.sin_family = AF_INET;
    m_server.sin_addr = server;
    m_server.sin_port = htons(port);

    // A query under way is dropped with its socket.
    EndWithoutReply();
    // The handler is cleared before Abort so that events raised by the abort never reach
    // ReadAnswer; a query that was pending is left with a reply length of 0.
    m_socket->OnDataAvailable = nullptr;
    m_socket->Abort();
    m_socket->OnDataAvailable = [this](TCustomAsyncSocket* s, int error) { ReadAnswer(s, error); };
    m_socket->SetProto(QStringLiteral("udp"));
    m_socket->SetPort(QString::number(port));
    m_socket->SetAddr(m_addr.trimmed());
    m_socket->Connect();
    m_pending = true;
    m_replyLength = -1;
    m_replyBuffer.clear();
    m_socket->Send(m_query.constData(), int(m_query.size()));
}

void TDnsQuery::Cancel() {
    EndWithoutReply();
    m_socket->OnDataAvailable = nullptr;
    m_socket->Abort();
}

void TDnsQuery::EndWithoutReply() {
    if (m_pending)
        m_replyLength = 0;
    m_pending = false;
}

void TDnsQuery::ReadAnswer(TCustomAsyncSocket* socket, int error) {
    // Each datagram lands in a buffer of its own: none that comes later can change the reply
    // taken.
    char datagram[DnsPacket::MaxDatagram];
    sockaddr_in from{};
    // The datagram is read before the pending check, so one that arrives after the query ended is
    // still taken off the socket.
    const int n = socket->ReceiveFrom(datagram, int(sizeof(datagram)), from);
    if (!m_pending)
        return;
    if (error != 0) {
        EndWithoutReply();
        FireRequestDone(error);
        return;
    }
    // A failed read is ignored and the query keeps waiting.
    if (n < 0)
        return;
    // Anything but the queried server's answer to this very question is ignored.
    if (from.sin_addr.s_addr != m_server.sin_addr.s_addr || from.sin_port != m_server.sin_port)
        return;
    const auto* data = reinterpret_cast<const quint8*>(datagram);
    DnsPacket::Reply header;
    if (DnsPacket::ReadHeader(data, n, header) != DnsPacket::Status::Ok || header.id != m_id)
        return;
    DnsPacket::Reply reply;
    const DnsPacket::Status status = DnsPacket::ParseReply(data, n, reply);
    // A reply that parses must repeat the question asked (compared without regard to case), type
    // MX and class IN, or it is ignored; a malformed reply from the right sender with the right id
    // still ends the query, with MalformedReply.
    if (status == DnsPacket::Status::Ok &&
        (reply.questionCount < 1 ||
         reply.questionName.compare(QString::fromLatin1(m_askedName), Qt::CaseInsensitive) != 0 ||
         reply.questionType != DnsPacket::TypeMX || reply.questionClass != DnsPacket::ClassIN))
        return;
    m_replyLength = n;
    m_replyBuffer = QByteArray(datagram, n);
    // For a malformed reply only the header fields are kept: the lists are emptied and answerCount
    // set to 0, so the accessors see no answers.
    m_reply = status == DnsPacket::Status::Ok ? std::move(reply) : std::move(header);
    if (status != DnsPacket::Status::Ok) {
        m_reply.answers.clear();
        m_reply.exchanges.clear();
        m_reply.addresses.clear();
        m_reply.answerCount = 0;
    }
    FireRequestDone(status == DnsPacket::Status::Ok ? 0 : MalformedReply);
}

void TDnsQuery::FireRequestDone(int error) {
    m_pending = false;
    if (OnRequestDone)
        OnRequestDone(this, error);
}

// An index out of range gives an empty name.
QString TDnsQuery::ExchangeAt(int i) const {
    if (i < 0 || i >= int(m_reply.exchanges.size()))
        return {};
    return m_reply.exchanges[size_t(i)].name;
}

int TDnsQuery::AnswerTypeAt(int i) const {
    if (i < 0 || i >= int(m_reply.answers.size()))
        return 0;
    return m_reply.answers[size_t(i)].type;
}

int TDnsQuery::AnswerIndexAt(int i) const {
    if (i < 0 || i >= int(m_reply.answers.size()))
        return 0;
    // The tag indexes exchanges or addresses and is -1 for other types; an index out of range
    // gives 0.
    return m_reply.answers[size_t(i)].tag;
}
