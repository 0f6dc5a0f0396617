/*
 * Drives POP3 work for the main window: checking each selected account in turn, reading one
 * message body on demand, and cancelling. Requests go to a Pop3Worker on its own thread. Its
 * signals carry a request number, which isCurrent tests before anything is acted on. Fetched
 * messages are parsed off the window thread by m_parser and then added to the inbox grids.
 * onFinished waits for pending parsing before requestEnded dispatches on m_job to the ending for a
 * check, deletion or body read. Status panel texts are stored as functions of the language, so
 * retranslateStatus can redraw them.
 */
#include "MailCheck.h"
#include "MessageRowKey.h"
#include "RowViews.h"

#include "Accounts.h"
#include "MailCheckTexts.h"
#include "MessageAdapter.h"
#include "Prompter.h"
#include "USenhaTMP.h"

#include <algorithm>
#include <limits>

namespace T = MailCheckTexts;

// A header-only reading fetches no more of a header than the message reader looks at.
static_assert(Pop3SessionOptions{}.maxHeaderBytes == MailMessage::kMaxHeaderBytes);

namespace {

// Clamps to 0..INT_MAX so that any byte count fits a progress value; for example, 5,000,000,000
// becomes 2,147,483,647.
int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// What the server may have sent ahead of the reading and classifying of the messages: enough
// to keep both busy, never the whole mailbox waiting in memory.
constexpr qint64 kReadAheadBytes = 8 << 20;
// How often the grids show what a check added since.
constexpr int kGridUpdateMs = 100;

} // namespace

MailCheck::MailCheck(MainState& state, Classifier& classifier, Options options, QObject* parent)
    : QObject(parent), m_state(state), m_classifier(classifier), m_options(options),
      m_pop(std::make_unique<Pop3Thread>(options.session)), m_parser(options.readMessage),
      m_attachmentWriter(classifier.attachsDir()),
      m_checkGrids({&state.Adv, &state.AdvMotivos, &state.AdvAnexos}, kGridUpdateMs) {
    // Outcome must be registered with Qt's meta-type system to travel through queued signal
    // connections.
    qRegisterMetaType<MailCheck::Outcome>();
    Pop3Worker* worker = m_pop->worker();
    worker->setTrust(options.trust);
    worker->setReadAheadLimit(kReadAheadBytes);
    connect(worker, &Pop3Worker::connected, this, &MailCheck::onConnected);
    connect(worker, &Pop3Worker::mailboxOpened, this, &MailCheck::onMailboxOpened);
    connect(worker, &Pop3Worker::transferProgress, this, &MailCheck::onTransferProgress);
    // A fetched message goes from the POP3 thread straight to the reading threads; only what
    // they make of it comes to the window's thread.
    connect(
        worker, &Pop3Worker::messageFetched, this,
        [this, worker](quint64 request, const Pop3FetchedMessage& message) {
            readFetchedMessage(worker, request, message);
        },
        Qt::DirectConnection);
    connect(worker, &Pop3Worker::messagesUnlisted, this, &MailCheck::onMessagesUnlisted);
    connect(worker, &Pop3Worker::errorOccurred, this, &MailCheck::onError);
    connect(worker, &Pop3Worker::deletionReported, this, &MailCheck::onDeletionReported);
    connect(worker, &Pop3Worker::finished, this, &MailCheck::onFinished);

    // The classifier calls back into this object through these hooks, and the destructor clears
    // them before this object goes away.
    m_classifier.ShowActivity = [this](int k) { ShowActivity(k); };
    m_classifier.MessageMarked = [this](int) { Q_EMIT markedCountChanged(m_state.MarkedCount); };
}

MailCheck::~MailCheck() {
    m_classifier.ShowActivity = nullptr;
    m_classifier.MessageMarked = nullptr;
    m_classifier.WriteElsewhere = nullptr;
    m_pop.reset(); // cancels and waits for the worker before the state goes away
}

void MailCheck::setJob(Job job) {
    // Only a check installs WriteElsewhere, which sends the classifier's attachment files to the
    // background writer; files that could not be saved come back as names to
    // noteAttachmentsNotSaved. Going from idle to busy clears the last run's failure flag. The
    // busy and delete-availability signals fire only when isBusy's answer changes.
    const bool wasBusy = isBusy();
    m_job = job;
    if (job == Job::Check)
        m_classifier.WriteElsewhere = [this](int index, std::vector<AttachmentWriter::File> files) {
            m_attachmentWriter.write(index, std::move(files),
                                     [this](int i, const QStringList& names) {
                                         m_classifier.noteAttachmentsNotSaved(i, names);
                                     });
        };
    else
        m_classifier.WriteElsewhere = nullptr;
    if (!wasBusy && isBusy())
        m_runFailed = false;
    if (wasBusy != isBusy()) {
        Q_EMIT busyChanged(isBusy());
        Q_EMIT deleteAvailableChanged(deleteAvailable());
    }
}

void MailCheck::ShowActivity(int k) {
    // Once a virus has been found, only kVirusActivity may replace the activity shown, so the
    // virus indication stays.
    if (m_state.VirusFound && k != kVirusActivity)
        return;
    Q_EMIT activityChanged(k);
}

// --- the check ----------------------------------------------------------------------------------

bool MailCheck::startCheck() {
    if (isBusy())
        return false;
    // Rows are scanned from 1 on and the scan stops at the first non-empty name. Without any named
    // account, the user is sent to the accounts page.
    const ExtGridData& accounts = m_state.AdvContas;
    bool anyAccount = false;
    for (int row = 1; row < accounts.RowCount() && !anyAccount; ++row)
        anyAccount = !accounts.CellIsEmpty(AccountRow::Name, row);
    if (!anyAccount) {
        CurrentPrompter().information(T::Title(), T::NoAccounts(lang()));
        Q_EMIT accountsPageRequested();
        return false;
    }

    setJob(Job::Check);
    m_state.resetForCheck();
    m_checkGrids.start();
    m_attachmentWriter.clearFolders();
    Q_EMIT markedCountChanged(0);
    m_accountFailures.clear();
    m_waiting = 0;
    setStatus(1, {});
    setStatus(2, {});
    Q_EMIT inboxPageRequested();
    Q_EMIT inboxContextMenuEnabled(false);
    // CheckRow starts one past the last row because CheckAllAccounts decrements it before use, so
    // accounts are visited from the bottom row up. For example, with RowCount 4 it checks rows 3,
    // 2 and 1, then ends on reaching 0.
    m_state.CheckRow = accounts.RowCount();
    CheckAllAccounts();
    return true;
}

void MailCheck::CheckAllAccounts() {
    ExtGridData& accounts = m_state.AdvContas;
    // Skipped accounts (not selected, no password given, bad characters) move straight on to the
    // next row. Each call sends at most one request and then returns; checkRequestEnded calls back
    // in for the next account.
    for (;;) {
        if (m_state.CancelRequested)
            return endCheck(Outcome::Cancelled);
        if (--m_state.CheckRow <= 0) {
            checkEndSteps();
            return endCheck(Outcome::Completed);
        }
        const int row = m_state.CheckRow;
        const AccountRowView accountRow(accounts, row);
        if (!accountRow.isSelected())
            continue;

        ShowActivity(1);
        QString password;
        if (accountRow.asksPassword()) {
            // Closed by its frame: this account is left out of the check, and the end says so.
            if (!AskTemporaryPassword(m_state, m_dialogParent)) {
                m_accountFailures.append({accountRow.name(), ConnectionFailure::NoPassword});
                continue;
            }
            password = m_state.TempPassword;
        } else {
            password = AccountPassword(accounts, row);
        }
        // Checked again once the password is in hand, so that a cancel recorded by then stops the
        // check before it connects.
        if (m_state.CancelRequested)
            return endCheck(Outcome::Cancelled);

        const QString name = accountRow.name();
        const QString user = accountRow.userName();
        // Line breaks or NUL in the user ID or the password are refused before sending, since POP3
        // commands are line-based.
        if (T::HasLineBreakOrNul(user) || T::HasLineBreakOrNul(password)) {
            CurrentPrompter().warning(T::Title(), T::BadCredentials(lang(), name));
            m_accountFailures.append({name, ConnectionFailure::BadCharacters});
            continue;
        }

        Pop3Account account;
        account.host = accountRow.pop3Server();
        account.port = m_options.port;
        account.user = user;
        account.password = password;
        account.webMail = accountRow.isWebMail();

        m_accountRow = row;
        m_inboxAccount = {
            name, user, password, account.host, accountRow.address(), accountRow.webMailFlag()};
        const QString where = account.host + u' ' + m_inboxAccount.address;
        setStatus(0, [where](Language l) { return T::Connecting(l, where); });
        // The per-request flags and the last error are reset, so that the request's ending judges
        // this account alone.
        m_connected = m_mailboxOpened = false;
        m_lastError = {};
        m_unlisted.clear();
        // Hands the classifier's current rules to the reading threads before the first message
        // arrives.
        refreshReadingRules();
        m_request =
            send(account, [](Pop3Worker& w, const Pop3Account& a) { return w.checkAccount(a); });
        return; // goes on in checkRequestEnded()
    }
}

// The new row gets the message's server key, which ReadSelectedBody later needs to fetch the body.
// KbRead adds whole kilobytes and drops the remainder, so a 1,500-byte message adds 1. The read
// count is BodyTexts' size minus one, because index 0 is never a message (readBody rejects it).
void MailCheck::addFetchedMessage(const Pop3MessageInfo& info, const Pop3MessageKey& key,
                                  bool whole, const MailMessage& message,
                                  const MessageReadAhead& ahead) {
    m_state.CurrentMessageSize = info.size;
    const int row = AddMessageToInbox(m_state, m_classifier, message, info.size, info.number,
                                      m_inboxAccount, whole, &ahead);
    SetKeyOfRow(m_state.Adv, row, key);

    m_state.KbRead += info.size / 1024;
    const int read = int(m_state.BodyTexts.size()) - 1;
    const qint64 kb = m_state.KbRead;
    setStatus(2, [kb](Language l) { return T::KilobytesRead(l, kb); });
    setStatus(1, [read](Language l) { return T::MessagesRead(l, read); });
    Q_EMIT progressValueChanged(read);
}

void MailCheck::checkRequestEnded(Pop3Outcome outcome) {
    // A cancel ends the whole check, and success moves on to the next account. Messages the server
    // did not list are reported first in every case that is not cancelled.
    if (m_state.CancelRequested || outcome == Pop3Outcome::Cancelled)
        return endCheck(Outcome::Cancelled);
    if (!m_unlisted.isEmpty())
        CurrentPrompter().warning(T::Title(),
                                  T::MessagesUnlisted(lang(), m_inboxAccount.name, m_unlisted));
    if (outcome == Pop3Outcome::Completed)
        return CheckAllAccounts();
    const ConnectionFailure failure = lastFailure();
    const QString account = m_inboxAccount.name;
    if (!m_mailboxOpened) {
        // Not logged in or not listed: this account is skipped, the others are checked.
        m_accountFailures.append({account, failure});
        if (!tellTlsFailure(account))
            CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
        return CheckAllAccounts();
    }
    // A server that stalls or sends more than it announced holds up only its own account: the
    // rows read so far stay and the next account is checked.
    if (m_lastError.error == Pop3Error::Timeout || m_lastError.error == Pop3Error::TooLarge) {
        // The third field marks the failure as mid-read, so the summary says reading stopped
        // instead of saying the connection failed.
        m_accountFailures.append({account, failure, true});
        CurrentPrompter().error(T::Title(),
                                T::ReadFailed(lang(), account, T::FailureReason(lang(), failure)));
        return CheckAllAccounts();
    }
    // Reading failed mid-way: the rows read so far stay, the check ends here.
    checkEndSteps();
    const int read = int(m_state.BodyTexts.size()) - 1;
    const int waiting = m_waiting;
    const StatusText before = checkSummaryOfFailures();
    setStatus(0, [=](Language l) {
        const QString others = before(l);
        return T::CheckInterrupted(l, account, failure, read, waiting) +
               (others.isEmpty() ? QString() : u' ' + others);
    });
    QString reason = T::FailureReason(lang(), failure);
    // A refusal is told in the server's own words too.
    if (failure == ConnectionFailure::ServerRefused && !m_lastError.serverText.isEmpty())
        reason += QStringLiteral(" (") + m_lastError.serverText + u')';
    CurrentPrompter().error(T::Title(), T::ReadFailed(lang(), account, reason));
    endCheck(Outcome::Failed);
}

void MailCheck::checkEndSteps() {
    ExtGridData& adv = m_state.Adv;
    // A grid of two rows or fewer is left as it is.
    if (adv.RowCount() > 2)
        adv.SetRowCount(adv.RowCount() - 1); // the empty row that waited for the next message
    setStatus(0, [](Language l) { return T::Filtering(l); });
    Q_EMIT inboxContextMenuEnabled(true);
    if (!m_accountFailures.isEmpty())
        setStatus(0, checkSummary()); // "finished" alone would hide what was not checked
    else if (m_state.BodyTexts.size() <= 1)
        setStatus(0, [](Language l) { return T::NoMessages(l); });
    else
        setStatus(0, [](Language l) { return T::Finished(l); });
}

void MailCheck::endCheck(Outcome outcome) {
    m_checkGrids.stop();
    if (outcome == Outcome::Cancelled) {
        const int read = int(m_state.BodyTexts.size()) - 1;
        const int waiting = m_waiting;
        setStatus(0, [=](Language l) { return T::CheckCancelled(l, read, waiting); });
    }
    m_request = 0;
    setJob(Job::None);
    // The run counts as failed when the check failed outright or any account was skipped, even if
    // the check completed.
    endRun(outcome == Outcome::Failed || !m_accountFailures.isEmpty());
    Q_EMIT checkFinished(outcome);
}

MailCheck::StatusText MailCheck::checkSummaryOfFailures() const {
    // The failure list is copied into the function, so a status text already set keeps its
    // failures when m_accountFailures changes later, and it can be rebuilt in any language.
    const QList<AccountFailure> failures = m_accountFailures;
    return [failures](Language l) {
        QStringList texts;
        for (const AccountFailure& f : failures)
            texts << (f.failure == ConnectionFailure::NoPassword ? T::PasswordNotGiven(l, f.account)
                      : f.midRead ? T::ReadStopped(l, f.account, f.failure)
                                  : T::ConnectionFailed(l, f.account, f.failure));
        return texts.join(u' ');
    };
}

MailCheck::StatusText MailCheck::checkSummary() const {
    const int read = int(m_state.BodyTexts.size()) - 1;
    const int waiting = m_waiting;
    const StatusText failures = checkSummaryOfFailures();
    return [=](Language l) { return T::MessagesReadOf(l, read, waiting) + u' ' + failures(l); };
}

// The function is kept per panel so that retranslateStatus can render it again; an empty function
// shows an empty string.
void MailCheck::setStatus(int panel, StatusText text) {
    m_statusTexts[size_t(panel)] = std::move(text);
    const StatusText& kept = m_statusTexts[size_t(panel)];
    Q_EMIT statusTextChanged(panel, kept ? kept(lang()) : QString());
}

void MailCheck::retranslateStatus() {
    for (int panel = 0; panel < int(m_statusTexts.size()); ++panel)
        if (m_statusTexts[size_t(panel)])
            Q_EMIT statusTextChanged(panel, m_statusTexts[size_t(panel)](lang()));
}

void MailCheck::endRun(bool failed) {
    m_runFailed = failed;
    Q_EMIT runEnded(failed);
}

// --- one body on demand ------------------------------------------------------------------------

bool MailCheck::ReadSelectedBody(int row) {
    const ExtGridData& adv = m_state.Adv;
    // Refuses while busy, and for row 0 or a row beyond the grid. A row without a usable server
    // key cannot be fetched, so the user is told the body is gone.
    if (isBusy() || row < 1 || row >= adv.RowCount())
        return false;
    const Pop3MessageKey key = KeyOfRow(adv, row);
    if (!key.isUsable()) {
        CurrentPrompter().warning(T::Title(), T::BodyGone(lang()));
        return false;
    }
    const MessageRowView message(adv, row);
    Pop3Account account;
    account.host = message.pop3Server();
    account.port = m_options.port;
    account.user = message.userName();
    // The credentials come from the message's row, so the body is read through the account that
    // listed the message.
    account.password = message.password();

    m_state.ConnectionFailed = false;
    // A body read starts fresh, so any cancel left over from an earlier run is cleared.
    m_state.CancelRequested = false;
    m_bodyRow = row;
    m_bodyOk = false;
    setJob(Job::Body);
    ShowActivity(2);
    setStatus(0, [](Language l) { return T::ReadingBody(l); });
    m_connected = m_mailboxOpened = false;
    m_lastError = {};
    m_request = send(account,
                     [key](Pop3Worker& w, const Pop3Account& a) { return w.fetchMessage(a, key); });
    return true;
}

// Success is decided by m_bodyOk, which only readBody sets. Failure texts are chosen in this
// order: the message is gone, a TLS failure, a failure before login, and otherwise a read failure
// with its reason. A cancelled read that produced no body just clears the status and does not
// count as failed.
void MailCheck::bodyRequestEnded(Pop3Outcome outcome) {
    const int row = m_bodyRow;
    const bool cancelled = outcome == Pop3Outcome::Cancelled || m_state.CancelRequested;
    if (!m_bodyOk && cancelled) {
        setStatus(0, {});
    } else if (!m_bodyOk) {
        // The status keeps what went wrong instead of "reading the body, wait".
        const QString account = MessageRowView(m_state.Adv, row).accountName();
        const ConnectionFailure failure = lastFailure();
        if (m_lastError.error == Pop3Error::NoSuchMessage) {
            setStatus(0, [](Language l) { return T::BodyGone(l); });
            CurrentPrompter().warning(T::Title(), T::BodyGone(lang()));
        } else if (tellTlsFailure(account)) {
            m_state.ConnectionFailed = true;
        } else if (failedBeforeLogin()) {
            m_state.ConnectionFailed = true;
            setStatus(0, [=](Language l) { return T::ConnectionFailed(l, account, failure); });
            CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
        } else {
            setStatus(0, [=](Language l) {
                return T::BodyReadFailed(l) + u' ' + T::FailureReason(l, failure) + u'.';
            });
            CurrentPrompter().warning(T::Title(), T::BodyReadFailed(lang()));
        }
    }
    m_request = 0;
    setJob(Job::None);
    endRun(!m_bodyOk && !cancelled);
    Q_EMIT bodyRead(row, m_bodyOk);
}

// --- cancel -------------------------------------------------------------------------------------

void MailCheck::cancel() {
    // Does nothing when idle. Otherwise it drops the messages still waiting to be parsed, so no
    // further rows are added, and then asks the worker to cancel.
    if (!isBusy())
        return;
    m_state.CheckRow = 0;
    m_state.CancelRequested = true;
    m_parser.discardPending();
    m_pop->worker()->cancel();
}

// --- the worker's signals -----------------------------------------------------------------------

void MailCheck::onConnected(quint64 request) {
    if (!isCurrent(request))
        return;
    m_connected = true;
    Q_EMIT connectionChanged(true);
    if (m_job == Job::Deletion)
        ShowActivity(3);
}

// Only a check counts messages here. m_waiting adds up every account's count for the final
// summary, while the progress bar runs to this mailbox's count. For example, mailboxes with 5 and
// 3 messages make m_waiting 8, while the second account's bar has a maximum of 3.
void MailCheck::onMailboxOpened(quint64 request, int count) {
    if (!isCurrent(request) || m_job != Job::Check)
        return;
    m_mailboxOpened = true;
    m_waiting += count;
    const QString address = m_inboxAccount.address;
    setStatus(0, [count, address](Language l) { return T::MessagesWaiting(l, count, address); });
    m_state.AdvContas.SetCellAsInteger(AccountRow::MessageCount, m_accountRow, count);
    Q_EMIT progressMaximumChanged(count);
    if (count > 0)
        ShowActivity(4);
}

void MailCheck::onTransferProgress(quint64 request, int, qint64 received, qint64 expected) {
    // A check keeps one maximum, the mailbox's message count, and counts the messages read;
    // the bytes of a message show only when one message is read on its own.
    if (!isCurrent(request) || m_job != Job::Body)
        return;
    // An expected size below 1 falls back to CurrentMessageSize.
    Q_EMIT progressMaximumChanged(
        ClampToInt(expected >= 1 ? expected : m_state.CurrentMessageSize));
    Q_EMIT progressValueChanged(ClampToInt(received));
}

// The snapshot is taken outside the lock, and only the pointer swap is guarded, because
// readFetchedMessage reads the pointer on the POP3 thread.
void MailCheck::refreshReadingRules() {
    std::shared_ptr<const UserRuleSet> rules = m_classifier.ruleSnapshot();
    const std::lock_guard lock(m_readingRulesMutex);
    m_readingRules = std::move(rules);
}

void MailCheck::readFetchedMessage(Pop3Worker* worker, quint64 request,
                                   const Pop3FetchedMessage& message) {
    // On the POP3 thread: nothing of the window's state is read here.
    const qint64 bytes = message.data.size();
    const bool whole = message.whole;
    std::shared_ptr<const UserRuleSet> rules;
    {
        const std::lock_guard lock(m_readingRulesMutex);
        // Copying the shared pointer under the lock keeps these rules alive for this message, even
        // if the window swaps in a newer set meanwhile.
        rules = m_readingRules;
    }
    // The texts the inbox keeps are made there too, and the message is tested against the user
    // rules held when the check began (or last took a message), so that the long header and
    // body searches cost the window nothing.
    MessageParseQueue::Examiner examine = [rules, whole](const MailMessage& parsed) {
        return ReadAhead(parsed, whole, rules);
    };
    m_parser.parse(message.data, std::move(examine),
                   [this, worker, bytes, request, info = message.info, key = message.key,
                    whole](const MailMessage& parsed, const MessageReadAhead& ahead) {
                       // Called before the staleness check, so every parsed message is reported to
                       // the worker whether or not it is kept.
                       worker->messageTaken(request, bytes); // the next messages may come
                       if (!isCurrent(request) || m_state.CancelRequested)
                           return;
                       if (m_job == Job::Check) {
                           addFetchedMessage(info, key, whole, parsed, ahead);
                           // Refreshed after each message, so the next message read ahead is
                           // tested against the rules as they stand now.
                           refreshReadingRules();
                       } else if (m_job == Job::Body) {
                           readBody(parsed);
                       }
                   });
}

void MailCheck::readBody(const MailMessage& parsed) {
    // An index out of range leaves m_bodyOk false, so bodyRequestEnded reports a failure.
    const int index = MessageRowView(m_state.Adv, m_bodyRow).messageIndex();
    if (index < 1 || index >= m_state.BodyTexts.size())
        return;
    m_state.BodyTexts.set(index, parsed.bodyText());
    m_classifier.SaveAttachments(index, m_bodyRow, parsed, true);
    m_classifier.ApplyBodyRules(index, m_bodyRow);
    setStatus(0, {});
    Q_EMIT progressValueChanged(0);
    m_bodyOk = true;
}

void MailCheck::onMessagesUnlisted(quint64 request, const QList<int>& numbers) {
    if (isCurrent(request) && m_job == Job::Check)
        m_unlisted = numbers;
}

void MailCheck::onError(quint64 request, const Pop3Status& status) {
    if (isCurrent(request))
        m_lastError = status;
}

void MailCheck::onDeletionReported(quint64 request, const Pop3DeletionReport& report) {
    if (isCurrent(request))
        m_report = report;
}

void MailCheck::onFinished(quint64 request, Pop3Outcome outcome) {
    if (!isCurrent(request))
        return;
    // A check or a body ends once the messages it fetched have been read, and a check's
    // attachment files written.
    if (m_job == Job::Check)
        m_parser.after([this, request, outcome] {
            m_attachmentWriter.after([this, request, outcome] { requestEnded(request, outcome); });
        });
    else if (m_job == Job::Body)
        m_parser.after([this, request, outcome] { requestEnded(request, outcome); });
    else
        requestEnded(request, outcome);
}

void MailCheck::requestEnded(quint64 request, Pop3Outcome outcome) {
    // Checked again because the deferred call can run after another request has started.
    if (!isCurrent(request))
        return;
    // m_request is cleared first so that late signals of this request are ignored. A refused
    // clear-text login may then start a retry under a new number, and in that case this ending is
    // skipped.
    m_request = 0;
    if (outcome == Pop3Outcome::Failed && retryInClear())
        return;
    // The session is over: the client is disconnected.
    Q_EMIT progressValueChanged(0);
    Q_EMIT connectionChanged(false);
    if (!m_state.VirusFound)
        Q_EMIT activityChanged(0);
    switch (m_job) {
    case Job::Check:
        return checkRequestEnded(outcome);
    case Job::Deletion:
        return deletionRequestEnded(outcome);
    case Job::Body:
        return bodyRequestEnded(outcome);
    case Job::None:
        return;
    }
}

// The account and the request maker are stored so that retryInClear can repeat the same request.
// Clear text is allowed only for a host and user pair the user has already been warned about.
quint64 MailCheck::send(Pop3Account account, Request request) {
    account.clearTextAllowed = m_clearTextTold.contains({account.host, account.user});
    m_requestAccount = account;
    m_requestSender = std::move(request);
    return m_requestSender(*m_pop->worker(), m_requestAccount);
}

// Retries at most once per host and user. After the warning the pair is recorded, so the resent
// account has clearTextAllowed set and a second refusal returns false here. A cancel is checked
// again after the warning has been shown.
bool MailCheck::retryInClear() {
    if (m_lastError.error != Pop3Error::ClearTextRefused || m_state.CancelRequested ||
        !m_requestSender || m_requestAccount.clearTextAllowed)
        return false;
    QString name = m_requestAccount.host;
    if (m_job == Job::Check)
        name = m_inboxAccount.name;
    else if (m_job == Job::Deletion && m_groupIndex < m_groups.size())
        name = m_groups.at(m_groupIndex).accountName;
    else if (m_job == Job::Body)
        name = MessageRowView(m_state.Adv, m_bodyRow).accountName();
    CurrentPrompter().warning(T::Title(), T::PasswordInClear(lang(), name, m_requestAccount.host));
    m_clearTextTold.insert({m_requestAccount.host, m_requestAccount.user});
    if (m_state.CancelRequested)
        return false;
    m_connected = m_mailboxOpened = false;
    m_lastError = {};
    m_report.reset();
    m_request = send(m_requestAccount, m_requestSender);
    return true;
}

// Returns whether the last error was a TLS failure and tells the user when it was, so callers can
// skip their general message.
bool MailCheck::tellTlsFailure(const QString& accountName) {
    if (m_lastError.error != Pop3Error::TlsFailed)
        return false;
    CurrentPrompter().warning(T::Title(),
                              T::TlsFailed(lang(), accountName, m_lastError.tlsProblem));
    return true;
}

// Some errors always count as before login; the others depend on whether a connection was made.
// For example, a Timeout with m_connected false counts as before login.
bool MailCheck::failedBeforeLogin() const {
    switch (m_lastError.error) {
    case Pop3Error::BadInput:
    case Pop3Error::ConnectFailed:
    case Pop3Error::LoginRefused:
    case Pop3Error::TlsFailed:
    case Pop3Error::ClearTextRefused:
        return true;
    default:
        return !m_connected;
    }
}
