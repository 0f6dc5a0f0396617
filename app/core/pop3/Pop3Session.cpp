#include "Pop3Session.h"

#include "Pop3MultilineDecoder.h"
#include "Pop3Replies.h"

#include <libetpan/libetpan.h>

#include <QMap>

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// A one-line reply (greeting, USER, PASS, STAT, DELE, QUIT) is never longer than this.
constexpr qint64 kLineBudget = 64 * 1024;

bool StartsWith(const char* line, const char* prefix) {
    return line && std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// The words after "+OK" or "-ERR".
QByteArrayView ReplyText(const char* line) {
    QByteArrayView view(line);
    qsizetype space = view.indexOf(' ');
    return space < 0 ? QByteArrayView() : view.sliced(space + 1);
}

} // namespace

Pop3Session::Pop3Session(Pop3SessionOptions options) : m_options(options) {
    m_transport.setMinimumRate(m_options.minBytesPerSecond, m_options.rateWindowMs);
}

Pop3Session::~Pop3Session() {
    close();
}

void Pop3Session::close() {
    if (m_pop) {
        // No byte leaves any more: the library's QUIT fails locally and only frees the stream.
        m_transport.disable();
        releaseMessageTable();
        mailpop3_quit(m_pop);
        mailpop3_free(m_pop);
        m_pop = nullptr;
    }
    m_state = State::Disconnected;
    m_listed = false;
    m_capabilitiesRead = false;
    m_pipelining = false;
    m_messages.clear();
    m_unlisted.clear();
    m_deleted.clear();
    m_tableEntries.clear();
}

QString Pop3Session::serverText() const {
    return m_pop && m_pop->pop3_response ? Pop3Replies::CleanServerText(m_pop->pop3_response)
                                         : QString();
}

Pop3Status Pop3Session::connectionFailure() {
    Pop3Status status;
    switch (m_transport.failure()) {
    case Pop3Transport::Failure::Timeout:
        status = {Pop3Error::Timeout, QStringLiteral("the server did not answer in time")};
        break;
    case Pop3Transport::Failure::TooSlow:
        status = {Pop3Error::Timeout, QStringLiteral("the server sent its reply too slowly")};
        break;
    case Pop3Transport::Failure::TooLarge:
        status = {Pop3Error::TooLarge, QStringLiteral("the reply exceeds the size limit")};
        break;
    case Pop3Transport::Failure::Aborted:
        status = {Pop3Error::Cancelled, QStringLiteral("cancelled")};
        break;
    default:
        status = {Pop3Error::ConnectionLost, QStringLiteral("the connection was lost")};
        break;
    }
    close();
    return status;
}

Pop3Status Pop3Session::failed(int code, Pop3Error refusal) {
    if (code == MAILPOP3_ERROR_STREAM || m_transport.failure() != Pop3Transport::Failure::None)
        return connectionFailure();
    if (code == MAILPOP3_ERROR_MEMORY) {
        close();
        return {Pop3Error::ConnectionLost, QStringLiteral("out of memory")};
    }
    return {refusal, serverText()};
}

Pop3Status Pop3Session::connectToHost(const QString& host, quint16 port, Pop3Security security) {
    close();
    if (m_transport.isAborted())
        return {Pop3Error::Cancelled, QStringLiteral("cancelled")};
    QString reason;
    mailstream* stream = m_transport.open(host, port, m_options.timeoutMs, &reason);
    if (!stream) {
        switch (m_transport.failure()) {
        case Pop3Transport::Failure::Aborted:
            return {Pop3Error::Cancelled, reason};
        case Pop3Transport::Failure::Timeout:
            return {Pop3Error::Timeout, reason};
        default:
            return {Pop3Error::ConnectFailed, reason};
        }
    }
    if (security == Pop3Security::ImplicitTls) {
        if (Pop3Status s = startTls(host); !s.ok()) {
            mailstream_close(stream);
            return s;
        }
    }
    m_pop = mailpop3_new(0, nullptr);
    if (!m_pop) {
        mailstream_close(stream);
        return {Pop3Error::ConnectFailed, QStringLiteral("out of memory")};
    }
    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    int r = mailpop3_connect(m_pop, stream);
    if (r != MAILPOP3_NO_ERROR) {
        Pop3Status status = failed(r, Pop3Error::ConnectFailed);
        close(); // a refused greeting leaves the stream attached; close() frees it
        return status;
    }
    m_state = State::Authorization;
    const QString greeting = serverText();
    if (security == Pop3Security::StartTlsWhenOffered) {
        if (Pop3Status s = startTlsWhenOffered(host); !s.ok())
            return s;
    }
    return Pop3Status::success(greeting);
}

Pop3Status Pop3Session::startTls(const QString& host) {
    Pop3TlsProblem problem = Pop3TlsProblem::None;
    QString reason;
    if (m_transport.startTls(host, m_trust.caFile, &problem, &reason))
        return {};
    switch (m_transport.failure()) {
    case Pop3Transport::Failure::Aborted:
        return {Pop3Error::Cancelled, QStringLiteral("cancelled")};
    case Pop3Transport::Failure::Timeout:
        return {Pop3Error::Timeout, QStringLiteral("the server did not answer in time")};
    default:
        return {Pop3Error::TlsFailed, reason, problem};
    }
}

Pop3Status Pop3Session::startTlsWhenOffered(const QString& host) {
    QList<QByteArray> capabilities;
    bool refused = false;
    Pop3Status capa = readListing("CAPA", kLineBudget, &capabilities, &refused);
    if (!capa.ok())
        return refused ? Pop3Status{} : capa; // a server without CAPA offers no STLS
    const bool offered =
        std::any_of(capabilities.cbegin(), capabilities.cend(), [](const QByteArray& line) {
            return line.split(' ').value(0).compare("STLS", Qt::CaseInsensitive) == 0;
        });
    if (!offered)
        return {};

    const char* reply = exchangeLine("STLS\r\n");
    if (!reply)
        return connectionFailure();
    Pop3Status status;
    if (!StartsWith(reply, "+OK")) {
        // Offered, then refused: going on in clear would hand the password to whoever
        // removed the offer's effect.
        QString text = Pop3Replies::CleanServerText(ReplyText(reply));
        status = {Pop3Error::TlsFailed,
                  text.isEmpty() ? QStringLiteral("the server refused STLS") : text,
                  Pop3TlsProblem::Refused};
    } else if (m_pop->pop3_stream->read_buffer_len != 0) {
        // Bytes sent after the +OK would later read as if they had come through TLS.
        status = {Pop3Error::TlsFailed, QStringLiteral("the server sent data before TLS began"),
                  Pop3TlsProblem::Handshake};
    } else {
        status = startTls(host);
    }
    if (!status.ok())
        close();
    return status;
}

Pop3Status Pop3Session::login(const QString& user, const QString& password, bool clearTextAllowed) {
    QByteArray userBytes = user.toUtf8();
    QByteArray passwordBytes = password.toUtf8();
    if (!Pop3Replies::IsSafeArgument(userBytes) || !Pop3Replies::IsSafeArgument(passwordBytes))
        return {Pop3Error::BadInput,
                QStringLiteral("the user name or password holds CR, LF or NUL or is too long")};
    if (m_state != State::Authorization)
        return {Pop3Error::NotConnected, QStringLiteral("not connected")};
    const bool localServer = m_trust.localNetworksAllowClearText &&
                             Pop3ServerAddress::isLocalNetwork(m_transport.peerAddress());
    if (!m_transport.isEncrypted() && !localServer && !clearTextAllowed)
        return {Pop3Error::ClearTextRefused,
                QStringLiteral("the server offers no TLS: the password would travel in clear")};

    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    int r = mailpop3_user(m_pop, userBytes.constData());
    if (r != MAILPOP3_NO_ERROR)
        return failed(r, Pop3Error::LoginRefused);
    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    r = mailpop3_pass(m_pop, passwordBytes.constData());
    if (r != MAILPOP3_NO_ERROR)
        return failed(r, Pop3Error::LoginRefused);
    m_state = State::Transaction;
    m_listed = false;
    m_capabilitiesRead = false; // what was offered before login need not hold after it
    return Pop3Status::success(serverText());
}

Pop3Status Pop3Session::requireLogin() {
    if (m_state != State::Transaction)
        return {Pop3Error::NotConnected, QStringLiteral("not logged in")};
    return {};
}

Pop3Status Pop3Session::messageCount(int* count) {
    if (Pop3Status s = requireLogin(); !s.ok())
        return s;
    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    mailpop3_stat_response* response = nullptr;
    int r = mailpop3_stat(m_pop, &response);
    if (r != MAILPOP3_NO_ERROR)
        return failed(r, Pop3Error::ServerRefused);
    mailpop3_stat_resp_free(response);
    // The library reads the count with strtol into an unsigned; read it again, bounded.
    std::optional<int> parsed =
        Pop3Replies::ParseStatCount(m_pop->pop3_response ? m_pop->pop3_response : "");
    if (!parsed) {
        QString text = serverText();
        close();
        return {Pop3Error::Protocol, text};
    }
    *count = *parsed;
    return Pop3Status::success(serverText());
}

bool Pop3Session::sendLine(const QByteArray& line) {
    mailstream_set_privacy(m_pop->pop3_stream, 1);
    return mailstream_write(m_pop->pop3_stream, line.constData(), size_t(line.size())) >= 0 &&
           mailstream_flush(m_pop->pop3_stream) == 0;
}

Pop3Status Pop3Session::readListing(const char* command, qint64 budget, QList<QByteArray>* lines,
                                    bool* refused) {
    *refused = false;
    m_transport.beginExchange(budget);
    if (!sendLine(QByteArray(command) + "\r\n"))
        return connectionFailure();
    const char* status =
        mailstream_read_line_remove_eol(m_pop->pop3_stream, m_pop->pop3_stream_buffer);
    if (!status)
        return connectionFailure();
    if (StartsWith(status, "-ERR")) {
        *refused = true;
        return {Pop3Error::ServerRefused, Pop3Replies::CleanServerText(ReplyText(status))};
    }
    if (!StartsWith(status, "+OK")) {
        close();
        return {Pop3Error::Protocol, QStringLiteral("unexpected reply to %1").arg(command)};
    }
    for (;;) {
        const char* line =
            mailstream_read_line_remove_eol(m_pop->pop3_stream, m_pop->pop3_stream_buffer);
        if (!line)
            return connectionFailure();
        if (std::strcmp(line, ".") == 0)
            return {};
        lines->append(QByteArray(line[0] == '.' ? line + 1 : line));
    }
}

Pop3Status Pop3Session::listMessages(QList<Pop3MessageInfo>* messages) {
    int count = 0;
    if (Pop3Status s = messageCount(&count); !s.ok())
        return s;
    // Each listing line is short; a reply far past that is not a listing.
    qint64 budget = std::min<qint64>(m_options.maxMessageBytes, 64 * 1024 + qint64(count) * 640);

    QList<QByteArray> lines;
    bool refused = false;
    if (Pop3Status s = readListing("LIST", budget, &lines, &refused); !s.ok())
        return s;
    QMap<int, qint64> sizes;
    for (const QByteArray& line : std::as_const(lines)) {
        if (auto entry = Pop3Replies::ParseListLine(line, count); entry)
            sizes.insert(entry->number, entry->size); // numbers come back in order
    }

    lines.clear();
    QMap<int, QByteArray> uidls;
    // A server without UIDL still lists its messages; they just cannot be found again later.
    Pop3Status uidlStatus = readListing("UIDL", budget, &lines, &refused);
    if (!uidlStatus.ok() && !refused)
        return uidlStatus;
    for (const QByteArray& line : std::as_const(lines)) {
        if (auto entry = Pop3Replies::ParseUidlLine(line, count); entry)
            uidls.insert(entry->number, entry->uidl);
    }

    m_messages.clear();
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        m_messages.append(Pop3MessageInfo{it.key(), it.value(), uidls.value(it.key())});
    m_unlisted.clear();
    if (sizes.size() < count) {
        for (int number = 1; number <= count; ++number)
            if (!sizes.contains(number))
                m_unlisted.append(number);
    }
    m_deleted.clear();
    installMessageTable();
    m_listed = true;
    *messages = m_messages;
    return Pop3Status::success();
}

void Pop3Session::installMessageTable() {
    releaseMessageTable();
    int highest = m_messages.isEmpty() ? 0 : m_messages.last().number;
    m_tableEntries.assign(size_t(highest), mailpop3_msg_info{});
    carray* table = carray_new(std::max(1, highest));
    if (!table)
        return;
    for (int i = 0; i < highest; ++i)
        m_tableEntries[size_t(i)].msg_index = unsigned(i + 1);
    for (const Pop3MessageInfo& info : std::as_const(m_messages))
        m_tableEntries[size_t(info.number - 1)].msg_size =
            uint32_t(std::min<qint64>(info.size, UINT32_MAX));
    for (auto& entry : m_tableEntries)
        carray_add(table, &entry, nullptr);
    m_pop->pop3_msg_tab = table;
}

void Pop3Session::releaseMessageTable() {
    // The entries belong to this session, so only the array itself is freed here; the
    // library never sees a table it would free entry by entry.
    if (m_pop && m_pop->pop3_msg_tab) {
        carray_free(m_pop->pop3_msg_tab);
        m_pop->pop3_msg_tab = nullptr;
    }
}

const Pop3MessageInfo* Pop3Session::listedMessage(int number) const {
    // Numbers usually run 1, 2, 3...: the entry sits at number - 1 unless the listing skipped
    // some, and a search finds it then.
    if (number >= 1 && number <= m_messages.size() && m_messages[number - 1].number == number)
        return &m_messages[number - 1];
    const auto it =
        std::lower_bound(m_messages.cbegin(), m_messages.cend(), number,
                         [](const Pop3MessageInfo& m, int wanted) { return m.number < wanted; });
    return it != m_messages.cend() && it->number == number ? &*it : nullptr;
}

Pop3Status Pop3Session::ensureListed() {
    if (m_listed && m_pop->pop3_msg_tab)
        return {};
    QList<Pop3MessageInfo> ignored;
    return listMessages(&ignored);
}

Pop3Status Pop3Session::requireListed(int number) {
    if (Pop3Status s = requireLogin(); !s.ok())
        return s;
    if (Pop3Status s = ensureListed(); !s.ok())
        return s;
    if (!listedMessage(number) || m_deleted.contains(number))
        return {Pop3Error::NoSuchMessage, QStringLiteral("no message %1").arg(number)};
    return {};
}

qint64 Pop3Session::contentBudget(qint64 announced, bool headerOnly) const {
    qint64 size = std::min(announced, m_options.maxMessageBytes);
    if (headerOnly)
        size = std::min(size, m_options.maxHeaderBytes);
    // On the wire a reply also holds its status line and final ".", and a "." before each line
    // that starts with one. Some servers count a line end as one octet although CR LF goes out,
    // and some only estimate the size of a message they turn into MIME as it is read (base64
    // grows an attachment by a third): half the size again covers both, and still bounds what a
    // server can make a reply cost by what it announced. The cap on the message itself is
    // checked again on what arrives.
    return size + size / 2 + 16 * 1024;
}

Pop3Status Pop3Session::localRefusal(const Pop3FetchRequest& request) const {
    const Pop3MessageInfo* info = listedMessage(request.number);
    if (!info || m_deleted.contains(request.number))
        return {Pop3Error::NoSuchMessage, QStringLiteral("no message %1").arg(request.number)};
    if (!request.headerOnly && info->size > m_options.maxMessageBytes)
        return {Pop3Error::TooLarge,
                QStringLiteral("message %1 has %2 bytes").arg(request.number).arg(info->size)};
    return {};
}

Pop3Status Pop3Session::readCapabilities() {
    if (m_capabilitiesRead)
        return {};
    QList<QByteArray> capabilities;
    bool refused = false;
    Pop3Status capa = readListing("CAPA", kLineBudget, &capabilities, &refused);
    if (!capa.ok() && !refused)
        return capa; // the session is closed
    m_capabilitiesRead = true;
    m_pipelining =
        std::any_of(capabilities.cbegin(), capabilities.cend(), [](const QByteArray& line) {
            return line.split(' ').value(0).compare("PIPELINING", Qt::CaseInsensitive) == 0;
        });
    return {};
}

Pop3Status Pop3Session::readContentReply(const Pop3FetchRequest& request, QByteArray* content) {
    const qint64 expected = listedMessage(request.number)->size;
    m_transport.beginExchange(contentBudget(expected, request.headerOnly));
    if (m_progress) {
        m_transport.setReadObserver(
            [this, expected](qint64 received) { m_progress(received, expected); });
    }
    struct ObserverReset {
        Pop3Transport& transport;
        ~ObserverReset() { transport.setReadObserver({}); }
    } observerReset{m_transport};

    mailstream* stream = m_pop->pop3_stream;
    const char* status = mailstream_read_line_remove_eol(stream, m_pop->pop3_stream_buffer);
    if (!status)
        return connectionFailure();
    if (StartsWith(status, "-ERR")) // a one-line reply: the next one follows it
        return {Pop3Error::ServerRefused, Pop3Replies::CleanServerText(ReplyText(status))};
    if (!StartsWith(status, "+OK")) {
        // Neither answer: where this reply ends, and so where the next begins, is unknown.
        close();
        return {Pop3Error::Protocol,
                QStringLiteral("unexpected reply to %1")
                    .arg(request.headerOnly ? QStringLiteral("TOP") : QStringLiteral("RETR"))};
    }

    // Room for what LIST announced (a header is usually small), so the bytes are copied once.
    const qint64 announced = std::min(expected, m_options.maxMessageBytes);
    content->clear();
    content->reserve(
        qsizetype(request.headerOnly ? std::min<qint64>(announced, 8 * 1024) : announced + 2));
    // The body is decoded straight from the stream's buffer: reading it line by line would
    // move the rest of the buffer once per line.
    Pop3MultilineDecoder decoder(content);
    while (!decoder.finished()) {
        if (stream->read_buffer_len == 0 && mailstream_feed_read_buffer(stream) <= 0)
            return connectionFailure();
        const char* begin = stream->read_buffer;
        const char* stop = decoder.feed(begin, begin + stream->read_buffer_len);
        const size_t used = size_t(stop - begin);
        stream->read_buffer_len -= used;
        if (stream->read_buffer_len != 0) // the start of the next reply, when pipelining
            std::memmove(stream->read_buffer, stream->read_buffer + used, stream->read_buffer_len);
        if (content->size() > m_options.maxMessageBytes) {
            // Bare line ends grow as they are restored: the cap holds for what is kept too.
            close();
            return {Pop3Error::TooLarge, QStringLiteral("message %1 exceeds %2 bytes")
                                             .arg(request.number)
                                             .arg(m_options.maxMessageBytes)};
        }
    }
    // A server that announced far more than it sent leaves no idle room behind.
    if (content->capacity() > content->size() + content->size() / 8 + 256)
        content->squeeze();
    return Pop3Status::success();
}

Pop3Status Pop3Session::fetchEach(const QList<Pop3FetchRequest>& requests, const FetchTaker& take) {
    if (Pop3Status s = requireLogin(); !s.ok())
        return s;
    if (Pop3Status s = ensureListed(); !s.ok())
        return s;
    if (requests.isEmpty())
        return Pop3Status::success();
    int depth = 1;
    if (requests.size() > 1 && m_options.pipelineDepth > 1) {
        if (Pop3Status s = readCapabilities(); !s.ok())
            return s;
        if (m_pipelining)
            depth = m_options.pipelineDepth;
    }

    struct Pending {
        qsizetype index;
        Pop3Status refusal; // answered here, without a command
    };
    std::deque<Pending> pending;
    qsizetype next = 0;
    int inFlight = 0;
    bool stopping = false;
    // Sends commands until the window is full, all in one write: with a window of several,
    // they go out in groups as half the window has been answered.
    auto refill = [&]() -> bool {
        QByteArray commands;
        while (!stopping && next < requests.size() && inFlight < depth) {
            const Pop3FetchRequest& request = requests[next];
            Pending entry{next++, localRefusal(request)};
            if (entry.refusal.ok()) {
                commands += request.headerOnly
                                ? "TOP " + QByteArray::number(request.number) + " 0\r\n"
                                : "RETR " + QByteArray::number(request.number) + "\r\n";
                ++inFlight;
            }
            pending.push_back(std::move(entry));
        }
        return commands.isEmpty() || sendLine(commands);
    };

    if (!refill())
        return connectionFailure();
    while (!pending.empty()) {
        Pending entry = std::move(pending.front());
        pending.pop_front();
        QByteArray content;
        Pop3Status status = entry.refusal;
        if (status.ok()) {
            --inFlight;
            status = readContentReply(requests[entry.index], &content);
            if (m_state == State::Disconnected)
                return status;
        }
        if (!stopping && !take(entry.index, status, std::move(content)))
            stopping = true;
        if (inFlight <= depth / 2 && !refill())
            return connectionFailure();
    }
    return Pop3Status::success();
}

Pop3Status Pop3Session::fetchContent(int number, bool headerOnly, QByteArray* content) {
    Pop3Status result;
    Pop3Status session = fetchEach({{number, headerOnly}},
                                   [&](qsizetype, const Pop3Status& status, QByteArray&& data) {
                                       result = status;
                                       *content = std::move(data);
                                       return true;
                                   });
    return session.ok() ? result : session;
}

Pop3Status Pop3Session::fetchHeader(int number, QByteArray* header) {
    return fetchContent(number, true, header);
}

Pop3Status Pop3Session::fetchMessage(int number, QByteArray* message) {
    return fetchContent(number, false, message);
}

Pop3Status Pop3Session::markDeleted(int number) {
    if (Pop3Status s = requireListed(number); !s.ok())
        return s;
    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    int r = mailpop3_dele(m_pop, unsigned(number));
    if (r != MAILPOP3_NO_ERROR)
        return failed(r, Pop3Error::ServerRefused);
    m_deleted.insert(number);
    return Pop3Status::success(serverText());
}

const char* Pop3Session::exchangeLine(const QByteArray& command) {
    m_transport.beginExchange(kLineBudget, m_options.timeoutMs);
    if (!sendLine(command))
        return nullptr;
    return mailstream_read_line_remove_eol(m_pop->pop3_stream, m_pop->pop3_stream_buffer);
}

Pop3Status Pop3Session::quit() {
    if (m_state == State::Disconnected)
        return {Pop3Error::NotConnected, QStringLiteral("not connected")};
    // The library's own QUIT reports success whatever the server answers, so the reply is
    // read here: only +OK means the server applied the session's deletions.
    const char* reply = exchangeLine("QUIT\r\n");
    if (!reply)
        return connectionFailure();
    Pop3Status status;
    if (StartsWith(reply, "+OK"))
        status = Pop3Status::success(Pop3Replies::CleanServerText(ReplyText(reply)));
    else if (StartsWith(reply, "-ERR"))
        status = {Pop3Error::ServerRefused, Pop3Replies::CleanServerText(ReplyText(reply))};
    else
        status = {Pop3Error::Protocol, QStringLiteral("unexpected reply to QUIT")};
    close();
    return status;
}
