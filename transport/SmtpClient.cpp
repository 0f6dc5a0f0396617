/*
 * Runs an SMTP dialogue over one asynchronous socket. Each command sets smtpWaitingResponse and
 * lists the codes it accepts. Reply lines arrive through the socket's data event, and
 * HandleReplyLine either calls the pending continuation (m_after, as for further RCPTs or the
 * start of DATA) or ends the request. Sequences queue steps, and FireRequestDone starts the next
 * one on success. The end reaches the user through a deferred call tagged with m_requestSerial, so
 * Abort or destruction voids ends already posted. TSmtpClient adds attachments by overriding how
 * the message is prepared and read out.
 */
#include "SmtpClient.h"

#include "DeferredCalls.h"
#include "MessageEncoding.h"
#include "MessageId.h"
#include "WinsockErrors.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QPointer>
#include <algorithm>

TCustomSmtpClient::TCustomSmtpClient(QObject* parent)
    : QObject(parent), m_socket(new TAsyncSocket(this)) {
    // The other socket handlers are set per phase: the lookup handler in Connect, and the rest in
    // SocketDnsLookupDone.
    m_socket->OnSessionClosed = [this](TCustomAsyncSocket*, int e) { SocketSessionClosed(e); };
}

TCustomSmtpClient::~TCustomSmtpClient() {
    // The serial bump voids any end already posted. The socket is a child deleted by ~QObject
    // after this body, so its callbacks are cleared here to keep it from calling into a
    // half-destroyed client.
    ++m_requestSerial;
    m_socket->OnSessionClosed = nullptr;
    m_socket->OnDataAvailable = nullptr;
    m_socket->OnSessionConnected = nullptr;
    m_socket->OnDnsLookupDone = nullptr;
    m_socket->OnDataSent = nullptr;
}

void TCustomSmtpClient::SetContentType(TSmtpContentType type) {
    m_contentType = type;
}

QByteArray TCustomSmtpClient::ContentTypeText() const {
    return m_contentType == smtpPlainText ? "text/plain" : "text/html";
}

// OnStateChange fires only on an actual change.
void TCustomSmtpClient::SetState(SmtpState s) {
    if (m_state == s)
        return;
    m_state = s;
    if (OnStateChange)
        OnStateChange(this);
}

void TCustomSmtpClient::CheckReady() {
    if (m_state != smtpReady && m_state != smtpInternalReady)
        throw SmtpException(QStringLiteral("SMTP component not ready"));
}

void TCustomSmtpClient::CheckConnected() {
    if (!m_connected)
        throw SmtpException(QStringLiteral("SMTP component not connected"));
}

// Only the first error of a request is kept; StartSequence clears it.
void TCustomSmtpClient::KeepError(const QString& text) {
    if (m_errorMessage.isEmpty())
        m_errorMessage = text;
}

QByteArray TCustomSmtpClient::AddressBytes(const QString& address) {
    // The check runs before trimming, so a trailing line break is rejected rather than silently
    // trimmed away.
    if (MessageEncoding::HasLineBreakOrNul(address))
        throw SmtpException(QStringLiteral("Invalid character in address"));
    return address.trimmed().toUtf8();
}

void TCustomSmtpClient::Connect() {
    CheckReady();
    if (m_connected)
        throw SmtpException(QStringLiteral("SMTP component already connected"));
    m_rqType = rqConnect;
    m_done = false;
    // Reply counters and leftovers of an earlier connection are reset before the new one starts.
    m_reader.Clear();
    m_replyLines = m_replyBytes = 0;
    m_dataPhase = DataPhase::None;
    m_requestResult = 0;
    SetState(smtpDnsLookup);
    m_socket->OnDataSent = nullptr;
    m_socket->OnDnsLookupDone = [this](TCustomAsyncSocket*, int e) { SocketDnsLookupDone(e); };
    m_socket->DnsLookup(Host);
}

void TCustomSmtpClient::SocketDnsLookupDone(int error) {
    // Once Abort has moved the state on, a late lookup result is ignored.
    if (m_state != smtpDnsLookup)
        return;
    if (error != 0) {
        m_lastResponse = QStringLiteral("500 %1 (Winsock error #%2)")
                             .arg(Winsock::WinsockErrorText(error))
                             .arg(error);
        m_statusCode = 500;
        KeepError(m_lastResponse);
        FireRequestDone(error);
        return;
    }
    m_socket->SetAddr(m_socket->DnsResult());
    m_socket->SetProto(QStringLiteral("tcp"));
    m_socket->SetPort(Port);
    m_socket->OnSessionConnected = [this](TCustomAsyncSocket*, int e) {
        SocketSessionConnected(e);
    };
    m_socket->OnDataAvailable = [this](TCustomAsyncSocket*, int) { SocketDataAvailable(); };
    SetState(smtpConnecting);
    m_socket->Connect();
}

void TCustomSmtpClient::SocketSessionConnected(int error) {
    if (m_state != smtpConnecting)
        return;
    if (error != 0) {
        m_lastResponse = QStringLiteral("500 %1 (Winsock error #%2)")
                             .arg(Winsock::WinsockErrorText(error))
                             .arg(error);
        m_statusCode = 500;
        m_connected = false;
        KeepError(m_lastResponse);
        FireRequestDone(error);
        // The request end is fired before the socket closes, and the state returns to ready
        // afterwards.
        m_socket->Close();
        SetState(smtpReady);
        return;
    }
    m_connected = true;
    m_bytesGiven = 0;
    // The sent-byte baseline makes m_bytesGiven comparable to the socket's count for this
    // connection only.
    m_sentAtConnect = m_socket->SentCount();
    SetState(smtpWaitingBanner);
}

void TCustomSmtpClient::SocketDataAvailable() {
    const int n = m_socket->Receive(m_reader.WritePos(), m_reader.Room());
    if (n > 0)
        m_reader.Wrote(n);
    QPointer<TCustomSmtpClient> alive(this);
    const quint64 serial = m_requestSerial;
    QByteArray line;
    while (m_reader.TakeLine(line)) {
        HandleReplyLine(line);
        // The loop stops when a handler deleted the client, a new request began or the connection
        // closed, so leftover lines are not applied to the wrong request.
        if (!alive || serial != m_requestSerial || !m_connected)
            return;
    }
    // The reader holds a line longer than its whole room.
    if (m_reader.Overflowed())
        FailBadReply(QStringLiteral("Reply line too long"));
}

void TCustomSmtpClient::HandleReplyLine(const QByteArray& line) {
    m_lastResponse = QString::fromLatin1(line);
    if (OnResponse)
        OnResponse(this, m_lastResponse);
    // Every line counts until a reply is complete, lines nobody waits for too: a reply without
    // end cannot hold a request, nor lines without end the connection.
    m_replyBytes += int(line.size()) + 2;
    if (++m_replyLines > SmtpReply::MaxReplyLines || m_replyBytes > SmtpReply::MaxReplyBytes) {
        FailBadReply(QStringLiteral("Reply too long"));
        return;
    }
    if (m_state == smtpWaitingBanner) {
        const SmtpReply::Code code = SmtpReply::ParseCode(line);
        if (!code.valid) {
            FailBadReply(QStringLiteral("Invalid reply: ") + m_lastResponse.left(100));
            return;
        }
        // A banner's "220-" lines are skipped, and only the final line sets the code.
        if (code.continuation)
            return;
        m_statusCode = code.code;
        m_replyLines = m_replyBytes = 0;
        if (code.code == 220) {
            SetState(smtpConnected);
            if (OnSessionConnected)
                OnSessionConnected(this, 0);
            FireRequestDone(0);
            return;
        }
        // The server's own code is the result, and the connection stays for the QUIT the
        // caller still owes (a server that closes first ends nothing more).
        KeepError(m_lastResponse);
        m_requestResult = code.code;
        FireRequestDone(code.code);
        return;
    }
    // Lines that arrive while no command waits are only shown.
    if (m_state != smtpWaitingResponse) {
        if (OnDisplay)
            OnDisplay(this, QStringLiteral("< ") + m_lastResponse);
        return;
    }
    if (OnDisplay)
        OnDisplay(this, QStringLiteral("< ") + m_lastResponse);
    const SmtpReply::Code code = SmtpReply::ParseCode(line);
    if (!code.valid) {
        FailBadReply(QStringLiteral("Invalid reply: ") + m_lastResponse.left(100));
        return;
    }
    // The code is recorded on every line, but only the final line decides the result.
    m_statusCode = code.code;
    if (code.continuation)
        return;
    m_replyLines = m_replyBytes = 0;
    // When no codes are listed, any code below 500 counts as success. Example: RCPT accepts 250 or
    // 251, so a 550 becomes the result and its text is kept.
    if (!m_accepted.empty()) {
        if (std::find(m_accepted.begin(), m_accepted.end(), code.code) != m_accepted.end()) {
            m_requestResult = 0;
        } else {
            m_requestResult = code.code;
            KeepError(m_lastResponse);
        }
    } else if (code.code >= 500) {
        m_requestResult = code.code;
        KeepError(m_lastResponse);
    } else {
        m_requestResult = 0;
    }
    if (m_after) {
        const AfterReply after = m_after;
        // The continuation is cleared before it runs, so it can set the next one itself.
        m_after = nullptr;
        (this->*after)();
    } else {
        FireRequestDone(m_requestResult);
    }
}

void TCustomSmtpClient::FailBadReply(const QString& why) {
    m_statusCode = BadReply;
    KeepError(QStringLiteral("500 ") + why);
    m_reader.Clear();
    // A server still connected is told why it is left, but never while message text may be on
    // its way: there QUIT would be read as part of the message.
    if (m_dataPhase != DataPhase::Text)
        SendCommandLine("QUIT");
    m_socket->OnDataSent = nullptr;
    FireRequestDone(BadReply);
    m_socket->Abort(); // the dialogue is out of step: close it
}

void TCustomSmtpClient::SocketSessionClosed(int error) {
    m_connected = false;
    // Whether the server's network acknowledged the end mark can be asked only now, while the
    // socket still knows what it never had acknowledged.
    if (m_dataPhase == DataPhase::EndSent)
        m_dataPhase = m_socket->SentCount() - m_sentAtConnect >= m_endMarkAt
                          ? DataPhase::LostAfterEnd
                          : DataPhase::None;
    m_socket->OnDataSent = nullptr;
    QPointer<TCustomSmtpClient> alive(this);
    if (OnSessionClosed)
        OnSessionClosed(this, error);
    if (alive)
        FireRequestDone(Winsock::Interrupted);
}

void TCustomSmtpClient::SendCommandAsync(TSmtpRequest rq, const QByteArray& line,
                                         std::vector<int> accepted, AfterReply after,
                                         const QByteArray& before) {
    CheckReady();
    CheckConnected();
    // Inside a sequence the request type stays the sequence's own.
    if (!m_inSequence)
        m_rqType = rq;
    m_accepted = std::move(accepted);
    m_done = false;
    m_after = after;
    // Callers that need another data phase set it after this call.
    m_dataPhase = DataPhase::None;
    SetState(smtpWaitingResponse);
    SendCommandLine(line, before);
}

void TCustomSmtpClient::SendCommandLine(const QByteArray& line, const QByteArray& before) {
    const QString text = QString::fromUtf8(line);
    if (OnCommand)
        OnCommand(this, text);
    if (OnDisplay)
        OnDisplay(this, QStringLiteral("> ") + text);
    // Handlers see the command even when the socket can no longer send it.
    if (m_socket->State() == wsConnected) {
        const QByteArray bytes = before + line + "\r\n";
        m_bytesGiven += quint64(bytes.size());
        m_socket->SendString(bytes);
    }
}

void TCustomSmtpClient::Helo() {
    // Without SignOn, the machine's host name is used.
    const QString name = SignOn.isEmpty() ? QHostInfo::localHostName() : SignOn;
    SendCommandAsync(rqHelo, "HELO " + AddressBytes(name), {250}, nullptr);
}

void TCustomSmtpClient::Vrfy() {
    SendCommandAsync(rqVrfy, "VRFY " + AddressBytes(HdrTo), {250}, nullptr);
}

void TCustomSmtpClient::MailFrom() {
    SendCommandAsync(rqMailFrom, "MAIL FROM:<" + AddressBytes(FromName) + ">", {250}, nullptr);
}

void TCustomSmtpClient::RcptTo() {
    if (RcptName.isEmpty())
        throw SmtpException(QStringLiteral("RcptName list is empty"));
    // All recipients are checked before the first RCPT, so a bad one throws before anything is
    // sent.
    for (const QString& r : RcptName)
        AddressBytes(r);
    m_rcptIndex = 0;
    SendCommandAsync(rqRcptTo, "RCPT TO:<" + AddressBytes(RcptName[0]) + ">", {250, 251},
                     RcptName.size() > 1 ? &TCustomSmtpClient::RcptNext : nullptr);
}

void TCustomSmtpClient::RcptNext() {
    // Every recipient but the last is followed by the next whatever its reply.
    ++m_rcptIndex;
    // The state moves back to internal-ready because SendCommandAsync's CheckReady rejects
    // smtpWaitingResponse. Each reply overwrites m_requestResult, so the last recipient's reply
    // becomes the result, while KeepError holds the first failure's text.
    SetState(smtpInternalReady);
    const bool last = m_rcptIndex + 1 >= RcptName.size();
    SendCommandAsync(rqRcptTo, "RCPT TO:<" + AddressBytes(RcptName[m_rcptIndex]) + ">", {250, 251},
                     last ? nullptr : &TCustomSmtpClient::RcptNext);
}

void TCustomSmtpClient::Data() {
    // Header values are checked before anything is built or sent.
    for (const QString* v : {&HdrFrom, &HdrTo, &HdrSubject, &CharSet})
        if (MessageEncoding::HasLineBreakOrNul(*v))
            throw SmtpException(QStringLiteral("Invalid character in header value"));
    CheckReady();
    CheckConnected();
    // The whole message is built before DATA goes out.
    PrepareMessage();
    SendCommandAsync(rqData, "DATA", {354}, &TCustomSmtpClient::DataStart);
    // This follows SendCommandAsync, which resets the phase to None.
    m_dataPhase = DataPhase::Text; // a 354 may be on its way
}

void TCustomSmtpClient::PrepareMessage() {
    std::vector<QString> text;
    bool more = true;
    for (int lineNum = 1; more; ++lineNum) {
        QString line;
        // The call that sets more to false ends the text, and the line it returns is not used.
        FireGetData(lineNum, line, more);
        if (more) // a line holding line breaks is as many lines: none may end the data early
            for (const QString& piece : MessageEncoding::SplitLineBreaks(line))
                text.push_back(piece);
    }
    // The message ends where its text ends: a final line break (or the empty line a text split
    // at its line breaks ends with) adds no empty line.
    while (!text.empty() && text.back().isEmpty())
        text.pop_back();
    // One non-ASCII line makes every line of the message quoted-printable.
    m_textIsUnicode = std::any_of(text.begin(), text.end(),
                                  [](const QString& l) { return !MessageEncoding::IsAscii(l); });
    m_textLines.clear();
    m_textIndex = 0;
    for (const QString& line : text) {
        if (m_textIsUnicode) {
            for (const QByteArray& piece : MessageEncoding::QuotedPrintableLines(line))
                m_textLines.push_back(piece);
        } else {
            for (const QByteArray& piece : MessageEncoding::SplitLongLine(line.toLatin1()))
                m_textLines.push_back(piece);
        }
    }
    const QString charset = m_textIsUnicode ? QStringLiteral("UTF-8") : CharSet;
    m_headerLines.clear();
    m_headerLines << QString::fromLatin1(MessageEncoding::FoldedAddressHeader("From", HdrFrom))
                  << QString::fromLatin1(MessageEncoding::FoldedAddressHeader("To", HdrTo))
                  << QString::fromLatin1(MessageEncoding::FoldedHeader("Subject", HdrSubject))
                  << QStringLiteral("Mime-Version: 1.0")
                  << "Content-Type: " + QString::fromLatin1(ContentTypeText()) + "; charset=\"" +
                         charset + "\"";
    // In a multipart message, TSmtpClient puts this header in the text part's own headers instead.
    if (m_textIsUnicode && !m_multipart)
        m_headerLines << QStringLiteral("Content-Transfer-Encoding: quoted-printable");
    m_headerLines << "Date: " + QString::fromLatin1(
                                    MessageEncoding::DateHeaderValue(QDateTime::currentDateTime()))
                  << "Message-ID: " + QString::fromLatin1(NewMessageId(HdrFrom, FromName, SignOn));
    // The handler may change the list before the empty line that ends the header is appended.
    if (OnHeaderReady)
        OnHeaderReady(this, m_headerLines);
    m_headerLines << QString();
}

void TCustomSmtpClient::DataStart() {
    // A nonzero result means DATA was not answered with 354.
    if (m_requestResult != 0) {
        m_dataPhase = DataPhase::None;
        FireRequestDone(m_requestResult);
        return;
    }
    SetState(smtpInternalReady);
    m_headerIndex = 0;
    // From here each OnDataSent builds the next burst.
    m_socket->OnDataSent = [this](TCustomAsyncSocket*, int) { DataNext(); };
    DataNext();
}

void TCustomSmtpClient::DataNext() {
    if (!m_connected || m_socket->State() != wsConnected) {
        m_socket->OnDataSent = nullptr;
        return;
    }
    // Once the end mark is queued, the state is no longer internal-ready and nothing more is
    // built.
    if (m_state != smtpInternalReady)
        return;
    // Lines leave in bursts of a few kilobytes; the next burst is made only when the socket
    // has handed the previous one to the network, so a large attachment never sits in memory.
    QByteArray burst;
    while (burst.size() < DataBurstBytes) {
        QByteArray line;
        if (m_headerIndex < m_headerLines.size()) {
            QString header = m_headerLines[m_headerIndex++];
            FireHeaderLine(header);
            line = MessageEncoding::HeaderWireText(header);
        } else if (NextBodyLine(line)) {
            // Dot-stuffing: a body line starting with "." gets a second one, so it cannot end the
            // data.
            if (line.startsWith('.'))
                line.prepend('.');
            if (OnDisplay)
                OnDisplay(this, QStringLiteral("> ") + QString::fromLatin1(line));
        } else {
            // The end mark leaves with the last lines: one packet fewer for every message.
            m_socket->OnDataSent = nullptr;
            // The final burst goes in front of the end mark. CheckReady passes because the state
            // is still internal-ready.
            SendCommandAsync(rqData, ".", {250}, nullptr, burst);
            m_dataPhase = DataPhase::EndSent;
            // SendCommandAsync has already added the burst and the end mark to m_bytesGiven.
            m_endMarkAt = m_bytesGiven;
            return;
        }
        burst += line + "\r\n";
    }
    m_bytesGiven += quint64(burst.size());
    m_socket->SendString(burst);
}

bool TCustomSmtpClient::NextBodyLine(QByteArray& line) {
    if (m_textIndex >= m_textLines.size())
        return false;
    line = m_textLines[m_textIndex++];
    return true;
}

void TCustomSmtpClient::FireGetData(int lineNum, QString& line, bool& more) {
    // Without a handler the message has no text.
    if (!OnGetData) {
        more = false;
        return;
    }
    OnGetData(this, lineNum, line, more);
}

void TCustomSmtpClient::FireHeaderLine(QString& line) {
    if (OnHeaderLine)
        OnHeaderLine(this, line);
}

void TCustomSmtpClient::Quit() {
    // Without a connection QUIT succeeds at once, and its end is still posted like any other.
    if (!m_connected) {
        CheckReady();
        m_rqType = rqQuit;
        m_done = false;
        FireRequestDone(0);
        return;
    }
    SendCommandAsync(rqQuit, "QUIT", {221}, nullptr);
}

void TCustomSmtpClient::Rset() {
    SendCommandAsync(rqRset, "RSET", {250}, nullptr);
}

void TCustomSmtpClient::Abort() {
    SetState(smtpAbort);
    // Setting m_done lets FireRequestDone drop the close event's Interrupted end.
    m_done = true; // whatever the closing reports belongs to the aborted request
    m_socket->OnDataSent = nullptr;
    m_socket->CancelLookup();
    m_socket->Abort();
    m_connected = false;
    m_steps.clear();
    m_inSequence = false;
    m_after = nullptr;
    m_reader.Clear();
    m_replyLines = m_replyBytes = 0;
    m_dataPhase = DataPhase::None;
    ++m_requestSerial; // and so does any end already posted
    SetState(smtpReady);
}

bool TCustomSmtpClient::AbandonAndQuit() {
    // It falls back to Abort when there is no connection, or when message text may be in flight
    // and QUIT would be read as text. It returns whether QUIT was sent.
    if (!m_connected || m_socket->State() != wsConnected || m_dataPhase == DataPhase::Text) {
        Abort();
        return false;
    }
    // The pending request is dropped as Abort drops it, ends already posted included, but the
    // connection stays; a late reply to it is as good an answer to QUIT as any.
    m_done = true;
    m_socket->OnDataSent = nullptr;
    m_steps.clear();
    m_inSequence = false;
    m_after = nullptr;
    ++m_requestSerial;
    // Ready again, so Quit's CheckReady passes.
    SetState(smtpReady);
    Quit();
    return true;
}

void TCustomSmtpClient::OpenSession() {
    StartSequence(rqOpen, {Step::Connect, Step::Helo});
}

void TCustomSmtpClient::MailMessage() {
    StartSequence(rqMail, {Step::MailFrom, Step::RcptTo, Step::Data});
}

void TCustomSmtpClient::StartSequence(TSmtpRequest rq, std::vector<Step> steps) {
    // A sequence that connects is refused while connected, before any state changes.
    if (m_connected && std::find(steps.begin(), steps.end(), Step::Connect) != steps.end())
        throw SmtpException(QStringLiteral("SMTP component already connected"));
    CheckReady();
    m_rqType = rq;
    m_requestResult = 0;
    m_steps = std::move(steps);
    m_sequenceResult = 0;
    m_inSequence = true;
    m_lastResponse.clear();
    m_errorMessage.clear();
    try {
        RunNextStep();
    } catch (...) {
        m_inSequence = false;
        m_steps.clear();
        SetState(smtpReady);
        throw;
    }
}

void TCustomSmtpClient::RunNextStep() {
    // The step list is empty here only when a sequence starts with no steps, because
    // FireRequestDone calls this only while steps remain.
    if (m_steps.empty()) {
        m_done = false;
        m_inSequence = false;
        FireRequestDone(m_sequenceResult);
        return;
    }
    const Step step = m_steps.front();
    m_steps.erase(m_steps.begin());
    switch (step) {
    case Step::Connect:
        Connect();
        break;
    case Step::Helo:
        Helo();
        break;
    case Step::Vrfy:
        Vrfy();
        break;
    case Step::MailFrom:
        MailFrom();
        break;
    case Step::RcptTo:
        RcptTo();
        break;
    case Step::Data:
        Data();
        break;
    case Step::Quit:
        Quit();
        break;
    case Step::None:
        break;
    }
}

void TCustomSmtpClient::FireRequestDone(int error) {
    // m_done makes sure a request ends once, whatever else reports its end later.
    if (m_done)
        return;
    m_done = true;
    // On success with steps left, the next step runs. Example: in MailMessage, a 250 to MAIL FROM
    // starts RcptTo, while a 550 ends the request with 550.
    if (error == 0 && m_inSequence && !m_steps.empty()) {
        if (m_state != smtpAbort)
            SetState(smtpInternalReady);
        try {
            RunNextStep();
        } catch (const std::exception& e) {
            // A later step that cannot start ends the whole request.
            KeepError(QStringLiteral("500 ") + QString::fromUtf8(e.what()));
            // m_done is reset so the recursive call can end the request, and the steps are cleared
            // so it cannot run another.
            m_done = false;
            m_steps.clear();
            FireRequestDone(BadReply);
        }
        return;
    }
    SetState(smtpReady);
    m_inSequence = false;
    m_steps.clear();
    PostRequestDone(m_rqType, error);
}

void TCustomSmtpClient::PostRequestDone(TSmtpRequest rq, int error) {
    // The serial taken now lets Abort or destruction cancel this call before it runs.
    const quint64 serial = m_requestSerial;
    DeferredCalls::Post(this, [this, serial, rq, error] {
        if (serial != m_requestSerial || !OnRequestDone)
            return;
        // Nothing may leave an event: what a handler throws goes where socket events' do.
        try {
            OnRequestDone(this, rq, error);
        } catch (const std::exception& e) {
            m_socket->HandleBgException(e);
        } catch (...) {
            m_socket->HandleBgException(SmtpException(QStringLiteral("Unknown exception")));
        }
    });
}

void TSmtpClient::SetEmailFiles(const QStringList& files) {
    m_files.clear();
    for (const QString& f : files) {
        const QString name = f.trimmed();
        if (name.isEmpty())
            continue;
        if (!QFileInfo(name).isFile())
            throw SmtpException("File not found '" + name + "'");
        m_files << name;
    }
}

void TSmtpClient::PrepareMessage() {
    m_mimeLines.clear();
    m_fileIndex = 0;
    m_textPart = true;
    m_file.reset();
    // This is set before the base builds its headers, so the base leaves out the top-level
    // transfer encoding.
    m_multipart = !m_files.isEmpty();
    TCustomSmtpClient::PrepareMessage();
    if (!m_multipart) {
        m_boundary.clear();
        return;
    }
    // The boundary carries the date and time down to the minute.
    m_boundary = "= Multipart Boundary " +
                 QDateTime::currentDateTime().toString(QStringLiteral("MMddyyhhmm"));
    // The base has just decided whether the text is Unicode, so the text part's charset matches
    // its encoding.
    const QString charset = TextIsUnicode() ? QStringLiteral("UTF-8") : CharSet;
    m_mimeLines << QStringLiteral("This is a multipart MIME message.") << QString()
                << "--" + m_boundary
                << "Content-Type: " + QString::fromLatin1(ContentTypeText()) + "; charset=\"" +
                       charset + "\""
                << (TextIsUnicode() ? QStringLiteral("Content-Transfer-Encoding: quoted-printable")
                                    : QStringLiteral("Content-Transfer-Encoding: 7bit"))
                << QString();
}

void TSmtpClient::FireHeaderLine(QString& line) {
    // In a multipart message the main Content-Type becomes multipart/mixed. HeaderWireText keeps
    // the tab that starts its continuation.
    if (!m_boundary.isEmpty() &&
        line.startsWith(QStringLiteral("CONTENT-TYPE:"), Qt::CaseInsensitive))
        line = "Content-Type: multipart/mixed;\r\n\tboundary=\"" + m_boundary + "\"";
    TCustomSmtpClient::FireHeaderLine(line);
}

bool TSmtpClient::NextBodyLine(QByteArray& line) {
    if (!m_multipart)
        return TCustomSmtpClient::NextBodyLine(line);
    // The order is queued MIME lines, then the text lines, then the open file's Base64, then the
    // next file's part headers.
    if (!m_mimeLines.isEmpty()) {
        line = m_mimeLines.takeFirst().toLatin1();
        return true;
    }
    if (m_textPart) {
        if (TCustomSmtpClient::NextBodyLine(line))
            return true;
        m_textPart = false;
    }
    if (m_file) {
        // 45 bytes give one Base64 line of 60 characters.
        line = m_file->read(45).toBase64();
        // After the last file the closing boundary is queued, so it comes out on the next call.
        if (m_file->atEnd()) {
            m_file.reset();
            ++m_fileIndex;
            if (m_fileIndex >= m_files.size())
                m_mimeLines << QString() << "--" + m_boundary + "--";
        }
        return true;
    }
    if (m_fileIndex < m_files.size()) {
        const QString path = m_files[m_fileIndex];
        const QString name =
            QString::fromLatin1(MessageEncoding::QuotedParameter(QFileInfo(path).fileName()));
        m_file = std::make_unique<QFile>(path);
        if (!m_file->open(QIODevice::ReadOnly))
            m_file->setFileName(QString()); // a vanished file is sent empty
        m_mimeLines << "--" + m_boundary
                    << QStringLiteral("Content-Type: application/octet-stream;")
                    << "\tname=\"" + name + "\""
                    << QStringLiteral("Content-Transfer-Encoding: base64")
                    << QStringLiteral("Content-Disposition: attachment;")
                    << "\tfilename=\"" + name + "\"" << QString();
        // An empty line goes out first, and the part's queued headers follow.
        line.clear();
        return true;
    }
    return false;
}
