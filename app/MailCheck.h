// The check of the selected accounts and the deletion of the marked messages, without a window.
// It drives the POP3 client on its worker thread, writes what it reads into the main window's
// state (inbox, reasons, deleted messages, counters), runs the classifier on every message, and
// tells the window what to show through signals: the three status-bar panels, the connection
// LED, the activity picture, the progress bar, and whether it is busy (while busy the window
// keeps "Ler mensagens", "Excluir mensagens marcadas", the account edits and sorting unavailable
// and "Cancelar" available).
//
// Messages are found on the server by the key recorded in their row (MessageRow::Uidl, or
// without a UIDL by size, header digest and Message-ID; see Pop3MessageKey), never by a number
// kept from an earlier session. A deletion counts only once the server has confirmed it by
// answering QUIT: until then the rows of that account stay ticked. The check and the body on
// demand are in MailCheck.cpp, the deletion in MailDeletion.cpp.
#pragma once

#include "Classifier.h"
#include "ConnectionFailure.h"
#include "Language.h"
#include "MainState.h"
#include "MessageParseQueue.h"
#include "PacedGridUpdates.h"
#include "Pop3Thread.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct MailCheckOptions {
    quint16 port = 110;           // the POP3 port of an account whose server field names none
    Pop3SessionOptions session{}; // time-out and size cap of each POP3 session
    Pop3Trust trust{};            // the system's trust store unless a test gives its CA
    // Reads a received message, on a thread of its own (MailMessage::parse when empty).
    MessageParseQueue::Reader readMessage;
};

class MailCheck : public QObject {
    Q_OBJECT
public:
    using Options = MailCheckOptions;
    enum class Outcome {
        Completed, // ran to its end (refused deletions and gone messages were reported)
        Failed,    // ended by an error, which was shown
        Cancelled, // ended by cancel(), quietly
        Refused,   // a deletion the user declined at its confirmation
    };
    enum class Job { None, Check, Deletion, Body };

    // Takes over the classifier's ShowActivity and MessageMarked callbacks for its life.
    MailCheck(MainState& state, Classifier& classifier, Options options = {},
              QObject* parent = nullptr);
    // Cancels whatever runs; nothing half done is deleted on the server.
    ~MailCheck() override;

    // Parent of the password prompt (the main window).
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // "Ler mensagens": empties the inbox and checks every ticked account from the last row of
    // AdvContas up. False when it did not start (busy, or no account set up: the user is told
    // and accountsPageRequested() is sent).
    bool startCheck();
    // "Excluir mensagens marcadas": after the user's confirmation deletes every ticked inbox row
    // on its server, one session per account. False when it did not start.
    bool deleteMarked();
    // "Cancelar": stops the running check, deletion or body fetch. A deletion session that has
    // not ended yet deletes nothing.
    void cancel();
    // `ReadSelectedBody`: fetches the whole message of inbox row `row` by its key and runs the
    // body rules on it; bodyRead() tells the end. False when it did not start.
    bool ReadSelectedBody(int row);

    Job job() const { return m_job; }
    bool isBusy() const { return m_job != Job::None; }
    // "Excluir mensagens marcadas" may be pressed: idle and at least one message marked.
    bool deleteAvailable() const { return !isBusy() && m_state.MarkedCount > 0; }

    // Sends the status texts again in the language of LanguageFlag (it has just changed).
    void retranslateStatus();
    // A text of the window's own for a panel (what the user just taught Qor), kept like the
    // run's texts so that it follows the language until the next run writes the panel.
    void showStatus(int panel, std::function<QString(Language lang)> text) {
        setStatus(panel, std::move(text));
    }
    // The last run ended without doing all it was asked: an account could not be checked, a
    // run was stopped by an error, a body could not be read.
    bool lastRunFailed() const { return m_runFailed; }

    // `ShowActivity`: activity picture k (1 connecting, 2 reading a whole message, 3 deleting,
    // 4 reading headers, 10 virus); once a virus was found only k = 10 is shown.
    void ShowActivity(int k);

Q_SIGNALS:
    // Panel 0 the current action, 1 the messages read, 2 the kilobytes read.
    void statusTextChanged(int panel, const QString& text);
    // The LED: red while connected, lime otherwise.
    void connectionChanged(bool connected);
    // The activity animation: picture 1..4 or 10 (see ShowActivity); 0 hides and stops it.
    void activityChanged(int picture);
    void progressMaximumChanged(int maximum);
    void progressValueChanged(int value);
    void busyChanged(bool busy);
    void deleteAvailableChanged(bool available);
    void markedCountChanged(int count);
    // The inbox grid's context menu is withdrawn during a check and given back at its end.
    void inboxContextMenuEnabled(bool enabled);
    void inboxPageRequested();
    void accountsPageRequested();
    // A run ended; `failed` as lastRunFailed().
    void runEnded(bool failed);
    void checkFinished(MailCheck::Outcome outcome);
    void deletionFinished(MailCheck::Outcome outcome);
    void bodyRead(int row, bool ok);

private:
    // One session of a deletion run: the ticked rows of one mailbox.
    struct DeletionGroup {
        Pop3Account account;
        QString accountName;
        QList<Pop3MessageKey> keys;
        QList<QList<int>> rows; // the rows of each key (one, unless a mailbox is listed twice)
        int unidentified = 0;   // rows with nothing recorded to find them by
    };

    // A status text is kept as what makes it in either language, so that it follows a switch.
    using StatusText = std::function<QString(Language lang)>;
    struct AccountFailure {
        QString account;
        ConnectionFailure failure;
        bool midRead = false; // the account's reading stopped after it had begun
    };

    void setJob(Job job);
    void setStatus(int panel, StatusText text);
    void endRun(bool failed);
    // What the check has done so far: "3 de 5 mensagens lidas." and the accounts not checked.
    StatusText checkSummary() const;
    // The accounts not checked so far, one text each.
    StatusText checkSummaryOfFailures() const;
    ConnectionFailure lastFailure() const {
        return ClassifyConnectionFailure(m_lastError, m_connected);
    }
    Language lang() const { return m_state.LanguageFlag; }
    bool isCurrent(quint64 request) const { return request != 0 && request == m_request; }

    // `CheckAllAccounts`: goes on with the next ticked account above CheckRow.
    void CheckAllAccounts();
    void checkEndSteps();
    void endCheck(Outcome outcome);
    void checkRequestEnded(Pop3Outcome outcome);
    void addFetchedMessage(const Pop3MessageInfo& info, const Pop3MessageKey& key, bool whole,
                           const MailMessage& message, const MessageReadAhead& ahead);
    void readBody(const MailMessage& message);

    void nextDeletionGroup();
    void deletionRequestEnded(Pop3Outcome outcome);
    void endDeletion();
    // Panels 1 and 2: the messages of the inbox not deleted, and their kilobytes.
    void showMessagesLeft();
    // The confirmed part of `DeleteMessageOnServer`: the row is marked deleted and copied to
    // AdvApagadas.
    void markRowDeleted(int row);
    void copyToDeleted(int row);

    void bodyRequestEnded(Pop3Outcome outcome);

    // The worker's signals.
    void onConnected(quint64 request);
    void onMailboxOpened(quint64 request, int count);
    void onTransferProgress(quint64 request, int number, qint64 received, qint64 expected);
    // Runs on the POP3 thread: hands a fetched message to the reading threads.
    void readFetchedMessage(Pop3Worker* worker, quint64 request, const Pop3FetchedMessage& message);
    // The rule set the reading threads test the next messages with, taken from the classifier.
    void refreshReadingRules();
    void onMessagesUnlisted(quint64 request, const QList<int>& numbers);
    void onError(quint64 request, const Pop3Status& status);
    void onDeletionReported(quint64 request, const Pop3DeletionReport& report);
    void onFinished(quint64 request, Pop3Outcome outcome);
    void requestEnded(quint64 request, Pop3Outcome outcome);

    // Whether the last request failed before it could log in.
    bool failedBeforeLogin() const;

    // Sends a request for `account` through `request`, which may send it once more (see
    // retryInClear()).
    using Request = std::function<quint64(Pop3Worker&, const Pop3Account&)>;
    quint64 send(Pop3Account account, Request request);
    // After a request that kept the password because the server offers no TLS: tells the user
    // once per account and run that the password will travel in clear, and sends the request
    // again, allowed to. False when there is nothing to retry.
    bool retryInClear();
    // After a failed request: when TLS failed, tells the user why, naming the account.
    bool tellTlsFailure(const QString& accountName);

    MainState& m_state;
    Classifier& m_classifier;
    Options m_options;
    std::unique_ptr<Pop3Thread> m_pop;
    // Messages are read off the window's thread; a request ends after its last message.
    MessageParseQueue m_parser;
    // A check's attachment files are written off the window's thread too.
    AttachmentWriter m_attachmentWriter;
    std::mutex m_readingRulesMutex;
    std::shared_ptr<const UserRuleSet> m_readingRules; // under m_readingRulesMutex
    QPointer<QWidget> m_dialogParent;

    Job m_job = Job::None;
    quint64 m_request = 0;
    // What the running request has reported so far.
    bool m_connected = false;
    bool m_mailboxOpened = false;
    Pop3Status m_lastError;
    std::optional<Pop3DeletionReport> m_report;
    Pop3Account m_requestAccount;
    Request m_requestSender;
    // Accounts (server field and user name) whose user was told that their password travels
    // in clear; later requests in this run send it without asking.
    QSet<QStringList> m_clearTextTold;
    QList<int> m_unlisted;

    // The account being checked.
    int m_accountRow = 0;
    InboxAccount m_inboxAccount;

    QList<DeletionGroup> m_groups;
    qsizetype m_groupIndex = 0;

    int m_bodyRow = 0;
    bool m_bodyOk = false;

    // The status panels as last set, and what the running check met.
    std::array<StatusText, 3> m_statusTexts;
    QList<AccountFailure> m_accountFailures;
    int m_waiting = 0; // messages the servers announced in this check
    bool m_runFailed = false;
    // The grids a check fills, repainted at a steady pace while it runs.
    PacedGridUpdates m_checkGrids;
};

Q_DECLARE_METATYPE(MailCheck::Outcome)
