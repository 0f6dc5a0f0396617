// One WHOIS question (port 43): the domain and CR LF go out, the server's answer comes back
// until the server closes the connection. It runs on the event loop, so the window that asked
// stays responsive and can cancel; a silent server is given up after a time-out, and an answer
// is cut at a bound so that a hostile server cannot fill the memory. The question is one line:
// a domain holding a control character, or longer than a domain can be, is refused before any
// connection is made. Only a close ends an answer: after a reset, what came may be a part.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

class WhoisQuery : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 43;
    static constexpr int kTimeoutMs = 30'000;
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;

    enum class Outcome {
        Answered,  // the server answered and closed (or the answer reached the bound)
        Failed,    // no connection, it broke before any answer, or the question was refused
        TimedOut,  // the server did not finish in time (what came is in the answer)
        Cancelled, // the user gave up
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QString answer;         // what arrived, as text (UTF-8 when valid, else Latin-1)
        bool truncated = false; // the answer reached kMaxAnswerBytes and the rest was dropped
        // The server never ended the answer (a time-out, or a connection that broke or was
        // reset): what came may be only its beginning.
        bool unfinished = false;
        QString error; // the socket's words for a failure
    };

    explicit WhoisQuery(QObject* parent = nullptr);
    ~WhoisQuery() override;

    // Asks host for domain; a query still running is dropped first. finished() follows once: at
    // once, with Outcome::Failed, when the domain holds a character that has no place in a
    // question line (a control character, or one that Latin-1 cannot carry) or is longer than
    // a domain can be.
    void start(const QString& host, const QString& domain, quint16 port = kPort);
    // Ends a running query with Outcome::Cancelled; nothing when none runs.
    void cancel();
    bool isRunning() const { return m_socket != nullptr; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The bytes of an answer as text: UTF-8 when they are valid UTF-8, else Latin-1; NUL
    // characters are dropped, since no text of a register holds them.
    static QString decodeAnswer(const QByteArray& bytes);
    // Whether domain can go out as the one line of a question.
    static bool isQuestionText(const QString& domain);

Q_SIGNALS:
    void finished(const WhoisQuery::Result& result);

private:
    void readAvailable();
    void serverClosed();
    void finish(Outcome outcome, const QString& error = {});

    QTcpSocket* m_socket = nullptr;
    // A second descriptor of the connection, kept open so that how the server ended it can
    // still be read once the socket has closed its own: Qt reports a reset as a close.
    int m_endWatch = -1;
    QTimer m_timer;
    QByteArray m_answer;
    QByteArray m_question;
    bool m_truncated = false;
    int m_timeoutMs = kTimeoutMs;
};
