#include "WhoisQuery.h"

#include "DomainLookup.h"

#include <QStringDecoder>
#include <QTcpSocket>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether the connection behind the descriptor ended with a reset rather than the server's
// close: a close leaves it waiting for ours, a reset leaves nothing.
bool WasReset(int descriptor) {
    tcp_info info{};
    socklen_t size = sizeof info;
    return descriptor >= 0 && ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_CLOSE;
}

} // namespace

WhoisQuery::WhoisQuery(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Bytes still waiting in the socket are part of what came.
        readAvailable();
        if (m_socket)
            finish(Outcome::TimedOut, QStringLiteral("time-out"));
    });
}

WhoisQuery::~WhoisQuery() {
    if (m_endWatch >= 0)
        ::close(m_endWatch);
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void WhoisQuery::start(const QString& host, const QString& domain, quint16 port) {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_endWatch >= 0) {
        ::close(m_endWatch);
        m_endWatch = -1;
    }
    m_answer.clear();
    m_truncated = false;
    if (!isQuestionText(domain)) {
        // CR or LF would end the question early and let a second line through.
        Result refused;
        refused.error = QStringLiteral("the domain is too long or holds a character a question "
                                       "cannot carry");
        Q_EMIT finished(refused);
        return;
    }
    m_question = domain.toLatin1() + "\r\n";
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_endWatch = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        m_socket->write(m_question);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &WhoisQuery::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &WhoisQuery::serverClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (!m_socket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            serverClosed();
            return;
        }
        // A connection that broke after some answer came still shows what came.
        readAvailable();
        if (m_socket)
            finish(m_answer.isEmpty() ? Outcome::Failed : Outcome::Answered,
                   m_socket->errorString());
    });
    m_timer.start(m_timeoutMs);
    m_socket->connectToHost(host, port);
}

void WhoisQuery::serverClosed() {
    readAvailable();
    if (!m_socket)
        return;
    if (WasReset(m_endWatch))
        finish(m_answer.isEmpty() ? Outcome::Failed : Outcome::Answered,
               QStringLiteral("connection reset by the server"));
    else
        finish(Outcome::Answered);
}

void WhoisQuery::cancel() {
    if (m_socket)
        finish(Outcome::Cancelled);
}

void WhoisQuery::readAvailable() {
    if (!m_socket)
        return;
    const qsizetype room = kMaxAnswerBytes - m_answer.size();
    m_answer += m_socket->read(room);
    if (m_answer.size() >= kMaxAnswerBytes) {
        // Full: whatever more the server has is dropped with the connection.
        m_truncated = true;
        finish(Outcome::Answered);
    }
}

void WhoisQuery::finish(Outcome outcome, const QString& error) {
    m_timer.stop();
    if (m_endWatch >= 0) {
        ::close(m_endWatch);
        m_endWatch = -1;
    }
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    Result result;
    result.outcome = outcome;
    result.answer = decodeAnswer(m_answer);
    result.truncated = m_truncated;
    result.unfinished =
        !m_answer.isEmpty() && (outcome == Outcome::TimedOut ||
                                (outcome == Outcome::Answered && !error.isEmpty() && !m_truncated));
    result.error = error;
    m_answer.clear();
    Q_EMIT finished(result);
}

QString WhoisQuery::decodeAnswer(const QByteArray& bytes) {
    // Stateful, so that a character cut by the bound is dropped rather than taken for Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.remove(QChar(u'\0'));
    return text;
}

bool WhoisQuery::isQuestionText(const QString& domain) {
    if (domain.size() > kMaxDomainLength)
        return false;
    for (const QChar c : domain) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u > 0xff)
            return false;
    }
    return true;
}
