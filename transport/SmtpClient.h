// An asynchronous SMTP client: every operation starts one request and returns at once; the
// request's end comes later, from the event loop, through OnRequestDone with a result code
// (0, the failing reply code, or a Windows Sockets error number). At most one end per request;
// after Abort the aborted request ends silently. A refused greeting ends Connect with the
// server's code and leaves the connection open for QUIT. One reply holds at most
// SmtpReply::MaxReplyLines lines and MaxReplyBytes bytes; past them it is not a reply.
#pragma once

#include "AsyncSocket.h"
#include "SmtpReply.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class SmtpException : public std::runtime_error {
public:
    explicit SmtpException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

enum TSmtpRequest {
    rqConnect = 0,
    rqHelo = 1,
    rqMailFrom = 2,
    rqVrfy = 3,
    rqRcptTo = 4,
    rqData = 5,
    rqQuit = 6,
    rqRset = 7,
    rqOpen = 8,
    rqMail = 9
};

enum SmtpState {
    smtpReady = 0,
    smtpDnsLookup = 1,
    smtpConnecting = 2,
    smtpConnected = 3,
    smtpInternalReady = 4,
    smtpWaitingBanner = 5,
    smtpWaitingResponse = 6,
    smtpAbort = 7
};

enum TSmtpContentType { smtpHTML, smtpPlainText };

class TCustomSmtpClient : public QObject {
    Q_OBJECT
public:
    using TSmtpDisplay = std::function<void(TCustomSmtpClient*, const QString&)>;
    using TSmtpGetDataEvent =
        std::function<void(TCustomSmtpClient*, int lineNum, QString& line, bool& more)>;
    using TSmtpHeaderLineEvent = std::function<void(TCustomSmtpClient*, QString& line)>;
    using TSmtpRequestDone = std::function<void(TCustomSmtpClient*, TSmtpRequest, int)>;
    using TSmtpErrorEvent = std::function<void(TCustomSmtpClient*, int)>;

    // The server's reply code when a reply is not a reply, and the reply text then.
    static constexpr int BadReply = 500;
    // Message lines are handed to the socket in bursts of about this many bytes.
    static constexpr int DataBurstBytes = 8192;

    explicit TCustomSmtpClient(QObject* parent = nullptr);
    ~TCustomSmtpClient() override;

    QString Host, Port = QStringLiteral("smtp"), SignOn, FromName;
    QStringList RcptName;
    QString HdrFrom, HdrTo, HdrSubject;
    QString CharSet = QStringLiteral("iso-8859-1");
    int Tag = 0;
    TSmtpContentType ContentType() const { return m_contentType; }
    void SetContentType(TSmtpContentType type);
    QString ErrorMessage() const { return m_errorMessage; }
    QString LastResponse() const { return m_lastResponse; }
    // Published: the code of the last reply line (500 when the connection failed).
    int StatusCode() const { return m_statusCode; }
    SmtpState State() const { return m_state; }
    // Published: the request under way or last ended (OpenSession ends as rqConnect).
    TSmtpRequest RqType() const { return m_rqType; }
    bool Connected() const { return m_connected; }
    TAsyncSocket* Socket() const { return m_socket; }

    TSmtpDisplay OnDisplay, OnCommand, OnResponse;
    TSmtpGetDataEvent OnGetData;
    TSmtpHeaderLineEvent OnHeaderLine;
    TSmtpRequestDone OnRequestDone;
    std::function<void(TCustomSmtpClient*)> OnStateChange;
    std::function<void(TCustomSmtpClient*, QStringList&)> OnHeaderReady;
    TSmtpErrorEvent OnSessionConnected, OnSessionClosed;

    virtual void Connect();
    virtual void Helo();
    virtual void Vrfy();
    virtual void MailFrom();
    virtual void RcptTo();
    virtual void Data();
    virtual void Quit();
    // Published request: RSET, accepted 250; this program never sends it.
    virtual void Rset();
    virtual void Abort();
    virtual void OpenSession();
    virtual void MailMessage();
    // Gives up the pending request, whose end is then never told, and says QUIT on the open
    // connection (its end comes as Quit's). While the message text may be on its way, where
    // QUIT would be read as text, or without a connection, it aborts instead. True when QUIT
    // was sent.
    bool AbandonAndQuit();
    // The connection was lost after the server's network had taken the whole message with its
    // end mark, before any reply to it: the message may have been delivered.
    bool LostAfterEndOfData() const { return m_dataPhase == DataPhase::LostAfterEnd; }

protected:
    virtual void FireRequestDone(int error);
    virtual void FireGetData(int lineNum, QString& line, bool& more);
    virtual void FireHeaderLine(QString& line);
    // The next line of the message body on the wire (before dot-stuffing); false at the end.
    virtual bool NextBodyLine(QByteArray& line);
    // Prepared when DATA starts: the header lines and the encoded text lines.
    virtual void PrepareMessage();
    QByteArray ContentTypeText() const;
    bool TextIsUnicode() const { return m_textIsUnicode; }
    bool m_multipart = false; // the text goes in a part of its own, with its own encoding
    bool m_textIsUnicode = false;
    // The encoded text part, one wire line each.
    std::vector<QByteArray> m_textLines;
    size_t m_textIndex = 0;

private:
    enum class Step { None, Connect, Helo, Vrfy, MailFrom, RcptTo, Data, Quit };
    using AfterReply = void (TCustomSmtpClient::*)();

    void SetState(SmtpState s);
    // before: bytes that go out ahead of the command line in the same send (the message's
    // last lines ahead of the end mark).
    void SendCommandAsync(TSmtpRequest rq, const QByteArray& line, std::vector<int> accepted,
                          AfterReply after, const QByteArray& before = {});
    void SendCommandLine(const QByteArray& line, const QByteArray& before = {});
    void CheckReady();
    void CheckConnected();
    void KeepError(const QString& text);
    void StartSequence(TSmtpRequest rq, std::vector<Step> steps);
    void RunNextStep();
    void SocketDnsLookupDone(int error);
    void SocketSessionConnected(int error);
    void SocketDataAvailable();
    void SocketSessionClosed(int error);
    void HandleReplyLine(const QByteArray& line);
    void FailBadReply(const QString& why);
    void RcptNext();
    void DataStart();
    void DataNext();
    void PostRequestDone(TSmtpRequest rq, int error);
    static QByteArray AddressBytes(const QString& address);

    TAsyncSocket* m_socket;
    SmtpState m_state = smtpReady;
    TSmtpContentType m_contentType = smtpPlainText;
    TSmtpRequest m_rqType = rqConnect;
    bool m_done = true;
    SmtpReply::Reader m_reader;
    int m_requestResult = 0;
    int m_statusCode = 0;
    std::vector<Step> m_steps;
    int m_sequenceResult = 0;
    bool m_inSequence = false;
    AfterReply m_after = nullptr;
    bool m_waitingReply = false;
    std::vector<int> m_accepted;
    bool m_connected = false;
    int m_rcptIndex = 0;
    QStringList m_headerLines;
    int m_headerIndex = 0;
    bool m_bodyStarted = false;
    // From DATA on, the server may read every line as message text until the end mark.
    enum class DataPhase { None, Text, EndSent, LostAfterEnd } m_dataPhase = DataPhase::None;
    // Bytes given to the socket on this connection, the socket's sent count when it opened,
    // and the bytes given up to the end mark.
    quint64 m_bytesGiven = 0, m_sentAtConnect = 0, m_endMarkAt = 0;
    int m_replyLines = 0, m_replyBytes = 0; // of the reply being read
    QString m_lastResponse, m_errorMessage;
    quint64 m_requestSerial = 0; // bumped by Abort: ends posted before it are dropped
};

// Adds Base64 file attachments in a multipart MIME message.
class TSmtpClient : public TCustomSmtpClient {
    Q_OBJECT
public:
    using TCustomSmtpClient::TCustomSmtpClient;

    // Published: the files attached to every message.
    QStringList EmailFiles() const { return m_files; }
    // Keeps the existing files; a name that is not an existing file raises SmtpException.
    void SetEmailFiles(const QStringList& files);

protected:
    void PrepareMessage() override;
    void FireHeaderLine(QString& line) override;
    bool NextBodyLine(QByteArray& line) override;

private:
    QStringList m_files;
    QString m_boundary;
    QStringList m_mimeLines;
    int m_fileIndex = 0;
    bool m_textPart = true;
    std::unique_ptr<QFile> m_file;
};
