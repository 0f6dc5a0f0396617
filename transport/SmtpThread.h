// One delivery lane of the relay: takes recipients one after the other from the relay's shared
// list, asks DNS for each domain's mail exchanger, runs one SMTP dialogue there and reports one
// result per recipient. A plain object on the event loop, driven by its components' events.
//
// Every event is checked against the stage it belongs to, so a late DNS answer, a late end of
// an aborted SMTP request or a watchdog tick can never report a recipient twice or move the
// session on twice.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "SmtpClient.h"

class TDnsQuery;
class TSmtpRelayServer;

class TSmtpThread : public QObject {
    Q_OBJECT
public:
    enum class Stage { Idle, Dns, Smtp, QuitWait, Ended };
    // How long an exchanger's address is used again without asking (the system's resolver
    // does not tell its answer's time to live; the network library keeps its answers as long).
    static constexpr quint32 AddressLifeSeconds = 60;
    // How long a server that let a time-out pass is given to answer QUIT.
    static constexpr int QuitWaitAfterTimeOutMs = 2000;

    TSmtpThread(TSmtpRelayServer* relay, int attemptLimit);
    ~TSmtpThread() override;

    TSmtpClient* Client() const { return m_client; }
    Stage CurrentStage() const { return m_stage; }
    // Milliseconds since the last sign of life: the last line of a reply, a request's end, a
    // DNS answer, or message bytes the network took since the watchdog last asked (a long DATA
    // waits for no reply while it flows). A continuation line is none: it moves no deadline.
    qint64 IdleMs();

    void NextRecipient();
    // timedOut: called by the watchdog; false: called by AbortRelay.
    void SessionTimeout(bool timedOut);

    // Makes a line of every line break a body line holds (CR LF, CR or LF), then splits lines
    // longer than the SMTP limit of 998 characters; each remainder becomes a line of its own
    // right after the part it was cut from.
    static void SplitLongLines(QStringList& lines);

private:
    bool TakeRecipient();
    void MxLookupDone(int error);
    void SessionMailHost();
    // Asks the next name server in turn; false when the attempts are used up.
    bool AskNextServer();
    void SessionRequestDone(TSmtpRequest rq, int error);
    void SessionGetData(int lineNum, QString& line, bool& more);
    void RunStep(void (TCustomSmtpClient::*op)(), int failureCode);
    // After the recipient's report: QUIT while the dialogue is open, then the next recipient
    // (from the event loop when later is set). After a time-out the QUIT gets a short wait.
    void EndDialogue(bool later, bool afterTimeOut = false);
    void FinishQuitWait();
    void Guarded(void (TSmtpThread::*step)());
    // Reports the current recipient once; false when the session ended meanwhile.
    bool SessionReport(int code);
    void SessionFree();
    bool Alive() const { return m_stage != Stage::Ended; }

    TSmtpRelayServer* m_relay;
    TDnsQuery* m_dns;
    TSmtpClient* m_client;
    Stage m_stage = Stage::Idle;
    int m_attempts = 0;
    int m_attemptLimit;
    int m_dnsIndex = 0;
    bool m_answerFailed = false; // a name server answered this recipient unusably
    QString m_domain;
    QString m_address;
    QString m_host;
    int m_recipientIndex = -1;
    bool m_reported = true;
    int m_result = 0;
    QString m_subject;
    QStringList m_bodyCopy;
    QElapsedTimer m_activity;
    quint64 m_sentSeen = 0; // the client's socket's sent count at the watchdog's last look
    QTimer m_quitWait;
    quint64 m_dialogue = 0; // which dialogue's end a posted finish belongs to
};
